// The global shortcut as a passive key grab on the X root window. The grab is made
// for every state of Caps Lock and Num Lock, so neither stops the shortcut, and
// auto-repeat is made detectable so that holding the keys presses once.
#pragma once

#include "Platform/Desktop/GlobalShortcut.h"
#include "Platform/Desktop/XcbConnection.h"

#include <QSocketNotifier>

#include <memory>

namespace platform {

class X11GlobalShortcut final : public GlobalShortcut {
public:
    // Throws DesktopError (noDisplay) without an X display.
    X11GlobalShortcut();
    ~X11GlobalShortcut() override;

    std::optional<KeyCombination> bind(std::span<const KeyCombination> candidates, PressHandler onPress) override;
    void unbind() override;
    std::optional<KeyCombination> firstAvailable(std::span<const KeyCombination> candidates) override;
    std::optional<KeyCombination> boundCombination() const override { return m_bound; }

private:
    struct Grab {
        xcb_keycode_t keycode;
        uint16_t modifiers;
    };

    std::optional<Grab> grab(const KeyCombination& combination);
    void ungrab(const Grab& grab);
    uint16_t maskOf(const KeyCombination& combination) const;
    void handleEvents();
    void handleEvent(const xcb_generic_event_t& event);

    XcbConnection m_connection;
    std::unique_ptr<QSocketNotifier> m_notifier;
    uint16_t m_altMask = 0;
    uint16_t m_superMask = 0;
    uint16_t m_numLockMask = 0;
    std::optional<Grab> m_grab;
    std::optional<KeyCombination> m_bound;
    PressHandler m_onPress;
    bool m_keyHeld = false;
};

} // namespace platform
