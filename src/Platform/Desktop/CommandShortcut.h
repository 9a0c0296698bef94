// The shortcut where the desktop offers programs no way to bind one: the user
// binds the command "tessivar --toggle" in the desktop's keyboard settings, and
// that command hands the press to the running copy, which presses the shortcut.
#pragma once

#include "Platform/Desktop/GlobalShortcut.h"

namespace platform {

class CommandShortcut final : public GlobalShortcut {
public:
    // The command line that presses the shortcut.
    static constexpr const char* command = "tessivar --toggle";

    std::optional<KeyCombination> bind(std::span<const KeyCombination> candidates, PressHandler onPress) override;
    void unbind() override;
    std::optional<KeyCombination> firstAvailable(std::span<const KeyCombination> candidates) override;
    std::optional<KeyCombination> boundCombination() const override;

private:
    bool m_bound = false;
};

} // namespace platform
