#pragma once
// The scenario runner: plays a JSON list of steps on the headless store and reports
// the first step that could not be done or whose expectation failed.
//
// Steps:
//   {"wait": seconds}                       frames of the runner's frame time
//   {"hitch": seconds}                      the next frame lasts that long, as when the window
//                                           misses frames (a wait it falls in still ends on time)
//   {"approach": PATH, "distance": metres}  stand in front of the object (on the side its
//                                           forward axis points to) and look at it, two frames
//   {"goto": [x, y, z]}                     put the player's feet there
//   {"look": [yaw, pitch]}                  degrees; positive pitch looks down
//   {"tap": BUTTON} {"press": BUTTON} {"release": BUTTON}   a HUD button by name or path
//   {"tapObject": PATH}                     a tap on that object's collider
//   {"key": NAME}                           a key down and up ("E", "Escape", "Tab")
//   {"dump": NAME}                          DIR/dumps/NAME.json
//   {"expect": {KEY: VALUE, ...}}           parts of the dump ("money", "storeState", ...); a number
//                                           may be given as {"atLeast": a, "atMost": b}
//   {"expectObject": PATH, "active": bool, "text": "..."}
//   {"expectEntry": PATH, KEY: VALUE, ...}  the dump's entry of that path ("open", "productCount", ...)
//   {"setMoney": amount}                    the stored balance (test set-up)
//   {"followGuide": {"within": m, "timeout": s}}  walk (W held, turning towards the guide
//                                           line's next point) until the guide target is
//                                           within m metres
//   {"waitUntil": {KEY: VALUE, ...}, "timeout": s}  frames until the dump matches
//   {"buy": PRODUCT}                        a tap on the purchase panel's order button of that product
//   {"waitFor": "queue"|"counter"|"payment"|"idle", "count": n, "timeout": s}
//                                           frames until the desk queue holds n customers, the
//                                           served customer's products have all landed, it
//                                           holds out its payment, or nobody is being served
//   {"scan": "all"}                         taps every landed product on the counter
//   {"offer": "Cash"|"Card"}                the served customer holds out that one (test set-up)
//   {"tapPayment": true}                    taps the cash or card held out
//   {"giveChange": "exact"|"short"|"over"}  taps money buttons: the change due, 1 cent less, 1$ more
//   {"type": "12.5"} {"typeTotal": true}    taps keypad keys for that text / for the sale total
//   {"screenshot": NAME}                    DIR/shots/NAME.png of the next frame (--size WxH)
//   {"record": NAME}                        from here on DIR/records/NAME.jsonl: a line a frame of
//                                           what the saves hold (ScenarioRunnerRecord.cpp)
// PATH is a path of names from the scene root; "Name[i]" picks the i-th child of that name.

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace platform {
class Engine;
class SceneObject;
struct AppOptions;
}  // namespace platform

namespace scenario {

struct Result {
    bool ok = true;
    int failedStep = -1;  // counted from 1
    std::string message;
};

class Runner {
public:
    Runner(platform::Engine& engine, float dt, std::string dumpDir);
    Result Run(const nlohmann::json& steps);
    // One step; false with `error` set when it failed.
    bool Step(const nlohmann::json& step, std::string& error);

private:
    void Frames(int n);
    void Frame() { Frames(1); }
    void Wait(double seconds);
    float NextFrameTime();
    bool Approach(const std::string& path, float distance, std::string& error);
    bool Look(float yaw, float pitch, std::string& error);
    bool Button(const std::string& name, const std::string& how, std::string& error);
    bool TapObject(const std::string& path, std::string& error);
    bool Key(const std::string& name, std::string& error);
    bool Pad(const std::string& name, std::string& error);
    bool Dump(const std::string& name, std::string& error);
    bool FollowGuide(const nlohmann::json& how, std::string& error);
    bool WaitUntil(const nlohmann::json& want, double timeout, std::string& error);
    bool Buy(const std::string& product, std::string& error);
    // The desk's steps (ScenarioRunnerCheckout.cpp); false when `s` is none of them.
    bool CheckoutStep(const nlohmann::json& s, std::string& error, bool& ok);
    // {"record": NAME} (ScenarioRunnerRecord.cpp); false when `s` is not it.
    bool RecordStep(const nlohmann::json& s, std::string& error, bool& ok);
    bool TapFromCamera(platform::SceneObject& target, std::string& error);
    bool PressButtonCalling(const std::string& method, const std::string& argument, std::string& error);

    platform::Engine& engine_;
    float dt_;
    float hitch_ = 0;  // the next frame's time when > 0
    std::string dumpDir_;
};

// A name a step may turn into a file name under the run's folder: letters, digits, '-',
// '_' and '.', no "..", at most 100 characters.
bool SafeName(const std::string& name);

// While the returned handle lives, "screenshot" steps open a hidden window of that size.
std::shared_ptr<void> ScreenshotSession(int width, int height);

// The front end behind --scenario; the executable registers it (RegisterScenarioFrontEnd).
int RunScenario(platform::Engine& engine, const platform::AppOptions& options);

}  // namespace scenario
