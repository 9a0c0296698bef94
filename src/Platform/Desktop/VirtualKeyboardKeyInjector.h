// Key presses through the compositor's virtual-keyboard protocol (wlroots
// compositors). The virtual keyboard carries a keymap of our own, made anew for
// each chord or text, so every key and character is found without knowing the
// user's layout; its modifiers are its own, so keys the user still holds do not
// mix in.
#pragma once

#include "Platform/Desktop/KeyInjector.h"
#include "Platform/Desktop/VirtualKeymap.h"
#include "Platform/Desktop/WaylandConnection.h"

#include <functional>
#include <memory>
#include <mutex>

struct zwp_virtual_keyboard_manager_v1;
struct zwp_virtual_keyboard_v1;

namespace platform {

class VirtualKeyboardKeyInjector final : public KeyInjector {
public:
    // The application in front, by its application id, for the paste chord.
    using FrontApplication = std::function<std::optional<std::string>()>;

    // Throws DesktopError (noDisplay) without a compositor.
    explicit VirtualKeyboardKeyInjector(FrontApplication frontApplication = {});
    ~VirtualKeyboardKeyInjector() override;

    // True when the compositor offers a virtual keyboard and has not refused ours.
    static bool isOffered(const WaylandConnection& connection);

    bool canInjectKeys() const override;
    std::optional<std::string> focusedWindowClass() override;
    Outcome<DesktopError> press(const KeyCombination& combination) override;
    Outcome<DesktopError> type(const std::string& text) override;

private:
    bool useKeymap(const VirtualKeymap& keymap);
    // Waits for the compositor to take what was sent; the reason when it could not.
    Outcome<DesktopError> delivered();
    void sendKey(uint32_t key, bool down);
    void sendModifiers(uint32_t mask);

    WaylandConnection m_connection;
    FrontApplication m_frontApplication;
    zwp_virtual_keyboard_manager_v1* m_manager = nullptr;
    zwp_virtual_keyboard_v1* m_keyboard = nullptr;
    // Presses come from worker threads one after another; the keymap and the
    // events of one press must not interleave with another's.
    std::mutex m_pressing;
};

} // namespace platform
