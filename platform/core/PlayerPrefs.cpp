/*
 * Passes typed reads and writes by key to the settings of whichever engine is current at the
 * moment of the call, and keeps no state between calls. Setting or deleting a key goes to the
 * settings object alone; Save is the one step here that hands text to the save writer.
 */
#include "platform/core/PlayerPrefs.h"

#include "platform/core/Engine.h"
#include "platform/storage/SaveWriter.h"
#include "platform/storage/Settings.h"

namespace platform {

int PlayerPrefs::GetInt(const std::string& k, int d) {
    return Engine::Current().settings().GetInt(k, d);
}
float PlayerPrefs::GetFloat(const std::string& k, float d) {
    return Engine::Current().settings().GetFloat(k, d);
}
std::string PlayerPrefs::GetString(const std::string& k, const std::string& d) {
    return Engine::Current().settings().GetString(k, d);
}
void PlayerPrefs::SetInt(const std::string& k, int v) {
    Engine::Current().settings().SetInt(k, v);
}
void PlayerPrefs::SetFloat(const std::string& k, float v) {
    Engine::Current().settings().SetFloat(k, v);
}
void PlayerPrefs::SetString(const std::string& k, const std::string& v) {
    Engine::Current().settings().SetString(k, v);
}
bool PlayerPrefs::HasKey(const std::string& k) {
    return Engine::Current().settings().HasKey(k);
}
void PlayerPrefs::DeleteKey(const std::string& k) {
    Engine::Current().settings().DeleteKey(k);
}
void PlayerPrefs::Save() {
    // Through the save writer, in the open commit: never a second path to the same file.
    Engine& e = Engine::Current();
    std::string text;
    // On false from TakeSnapshot nothing is written. The text is moved because it is not needed
    // again.
    if (e.settings().TakeSnapshot(text)) e.saveWriter().Write(e.settings().File(), std::move(text));
}

}  // namespace platform
