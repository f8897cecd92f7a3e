/*
 * Turns a key's written name into a Key, so a scene file can say which keys a button answers to.
 * Letters, digits, function keys and keypad digits are computed as an offset from the first key of
 * their row, and the remaining names are looked up in one table. The numbering in Key must
 * therefore stay unbroken within those rows. No state is kept, and a name that matches nothing
 * gives Key::Unknown.
 */
#include "platform/input/InputEvent.h"

#include <strings.h>

#include <utility>

namespace platform {

namespace {
// The names SDL gives these keys, which scene files use for a button's keys.
constexpr std::pair<const char*, Key> kNamedKeys[] = {
    {"Return", Key::Return},
    {"Escape", Key::Escape},
    {"Backspace", Key::Backspace},
    {"Tab", Key::Tab},
    {"Space", Key::Space},
    {"-", Key::Minus},
    {"=", Key::Equals},
    {"[", Key::LeftBracket},
    {"]", Key::RightBracket},
    {"\\", Key::Backslash},
    {";", Key::Semicolon},
    {"'", Key::Apostrophe},
    {"`", Key::Grave},
    {",", Key::Comma},
    {".", Key::Period},
    {"/", Key::Slash},
    {"Insert", Key::Insert},
    {"Home", Key::Home},
    {"PageUp", Key::PageUp},
    {"Delete", Key::Delete},
    {"End", Key::End},
    {"PageDown", Key::PageDown},
    {"Right", Key::Right},
    {"Left", Key::Left},
    {"Down", Key::Down},
    {"Up", Key::Up},
    {"Keypad /", Key::KeypadDivide},
    {"Keypad *", Key::KeypadMultiply},
    {"Keypad -", Key::KeypadMinus},
    {"Keypad +", Key::KeypadPlus},
    {"Keypad Enter", Key::KeypadEnter},
    {"Keypad .", Key::KeypadPeriod},
    {"Keypad ,", Key::KeypadComma},
    {"Left Ctrl", Key::LeftCtrl},
    {"Left Shift", Key::LeftShift},
    {"Left Alt", Key::LeftAlt},
    {"Left GUI", Key::LeftGui},
    {"Right Ctrl", Key::RightCtrl},
    {"Right Shift", Key::RightShift},
    {"Right Alt", Key::RightAlt},
    {"Right GUI", Key::RightGui},
};

// The caller keeps `by` inside the row; no range is checked here.
Key Offset(Key first, int by) {
    return static_cast<Key>(static_cast<int>(first) + by);
}
}  // namespace

Key KeyFromName(const std::string& name) {
    // Letters and digits by themselves, F1..F12 and "Keypad 0".."Keypad 9"; the rest by
    // name. Like SDL, the case of the letters does not matter.
    if (name.size() == 1) {
        char c = name[0];
        if (c >= 'a' && c <= 'z') return Offset(Key::A, c - 'a');
        if (c >= 'A' && c <= 'Z') return Offset(Key::A, c - 'A');
        // Zero comes after nine in Key, so it cannot share this offset: '1' gives 30 and '9' gives
        // 38, while '0' is 39.
        if (c >= '1' && c <= '9') return Offset(Key::Num1, c - '1');
        if (c == '0') return Key::Num0;
    }
    // A lone F was already taken above as the letter. "F12" gives n = 12 and so F1 + 11, while
    // "F0" and "F13" give Unknown.
    if (name.size() >= 2 && name.size() <= 3 && (name[0] == 'F' || name[0] == 'f')) {
        int n = 0;
        for (size_t i = 1; i < name.size(); ++i) {
            if (name[i] < '0' || name[i] > '9') return Key::Unknown;
            n = n * 10 + (name[i] - '0');
        }
        return n >= 1 && n <= 12 ? Offset(Key::F1, n - 1) : Key::Unknown;
    }
    // Other names of eight characters, such as "Keypad /", fail the digit test and go on to the
    // table.
    if (name.size() == 8 && strncasecmp(name.c_str(), "Keypad ", 7) == 0 && name[7] >= '0' && name[7] <= '9')
        return name[7] == '0' ? Key::Keypad0 : Offset(Key::Keypad1, name[7] - '1');
    for (const auto& [n, k] : kNamedKeys)
        if (strcasecmp(n, name.c_str()) == 0) return k;
    return Key::Unknown;
}

}  // namespace platform
