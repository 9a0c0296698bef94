// Synthetic key presses into whichever window has the keyboard focus: the paste
// chord of that window, pressed so that it works under any keyboard layout and
// while the user still holds the modifiers of the dictation shortcut.
#pragma once

#include "Platform/Desktop/PasteChord.h"

#include <optional>
#include <string>

namespace platform {

class KeyInjector {
public:
    virtual ~KeyInjector() = default;

    // True when the desktop accepts synthetic key events.
    virtual bool canInjectKeys() const = 0;
    // The WM_CLASS of the focused top-level window, none when nothing has the focus.
    virtual std::optional<std::string> focusedWindowClass() = 0;
    // Presses and releases the combination, all of it or none, so that no key
    // stays down. Blocks for round trips to the display server, and a while longer
    // when it lent a key, so call it off the main thread. False when the keys could
    // not be sent.
    virtual bool press(const KeyCombination& combination) = 0;
    // Types the text character by character as key presses, without the pasteboard.
    // Blocks like press(); false when a character could not be typed.
    virtual bool type(const std::string& text) = 0;
};

} // namespace platform
