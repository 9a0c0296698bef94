/*
 * Sends key presses and text as keysyms through a shared remote desktop session, and reports
 * whether that session is allowed to. press() and type() check everything they can before the
 * first key goes out, then send all of them and return one error if any was refused. The trust
 * class watches and starts the same session, so a grant obtained there makes canInjectKeys() true
 * here.
 */
#include "Platform/Desktop/PortalKeyInjector.h"

#include "Platform/Desktop/CodePoints.h"
#include "Platform/Desktop/VirtualKeymap.h"

#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <thread>
#include <vector>

namespace platform {
namespace {

using namespace std::chrono_literals;

// Some programs drop a chord whose key is released the moment it is pressed.
constexpr auto keyHold = 20ms;

// Modifiers go down in this order and come up in reverse, so the main key is enclosed by them.
constexpr std::array<std::pair<Modifier, uint32_t>, 4> modifierKeysyms { {
    { Modifier::control, XKB_KEY_Control_L },
    { Modifier::shift, XKB_KEY_Shift_L },
    { Modifier::alt, XKB_KEY_Alt_L },
    { Modifier::super, XKB_KEY_Super_L },
} };

const std::string noGrantText = "The desktop has not allowed typing";
const std::string refusedText = "The desktop refused some of the keys";

DesktopError keysNotSent(const std::string& reason)
{
    return DesktopError(DesktopError::Kind::keysNotSent, reason);
}

} // namespace

PortalKeyInjector::PortalKeyInjector(
    std::shared_ptr<RemoteDesktopSession> session, std::shared_ptr<const DesktopLayout> layout)
    : m_session(std::move(session))
    , m_layout(std::move(layout))
{
}

bool PortalKeyInjector::canInjectKeys() const
{
    return m_session->state() == RemoteDesktopSession::State::started;
}

bool PortalKeyInjector::send(uint32_t keysym, bool pressed)
{
    return m_session->sendKeysym(keysym, pressed);
}

Outcome<DesktopError> PortalKeyInjector::press(const KeyCombination& combination)
{
    const xkb_keysym_t keysym = xkb_keysym_from_name(combination.key.c_str(), XKB_KEYSYM_CASE_INSENSITIVE);
    if (keysym == XKB_KEY_NoSymbol)
        return keysNotSent("No key is named " + combination.key);
    if (!canInjectKeys())
        return keysNotSent(noGrantText);
    bool sent = true;
    for (const auto& [modifier, modifierKeysym] : modifierKeysyms) {
        // send() stands before && sent so that it runs even after a refusal. The other way round,
        // one refused key would skip the releases and leave modifiers held down.
        if (combination.has(modifier))
            sent = send(modifierKeysym, true) && sent;
    }
    sent = send(keysym, true) && sent;
    std::this_thread::sleep_for(keyHold);
    sent = send(keysym, false) && sent;
    for (auto modifier = modifierKeysyms.rbegin(); modifier != modifierKeysyms.rend(); ++modifier) {
        if (combination.has(modifier->first))
            sent = send(modifier->second, false) && sent;
    }
    if (!sent)
        return keysNotSent(refusedText);
    return {};
}

Outcome<DesktopError> PortalKeyInjector::type(const std::string& text)
{
    std::vector<uint32_t> keysyms;
    for (char32_t codePoint : codePointsOf(text))
        keysyms.push_back(keysymForCodePoint(codePoint));
    // Without a layout only characters that have no keysym are caught. An empty text passes, and
    // succeeds if the session is started.
    const bool typeable = std::all_of(keysyms.begin(), keysyms.end(),
        [this](uint32_t keysym) { return keysym != XKB_KEY_NoSymbol && (!m_layout || m_layout->yields(keysym)); });
    // The desktop drops what the layout lacks without a word: such a text is not typed at all.
    if (!typeable)
        return keysNotSent("The keyboard layout lacks some of the characters, so none were typed");
    if (!canInjectKeys())
        return keysNotSent(noGrantText);
    bool typed = true;
    // A release is sent only for a press that was accepted. A refusal does not stop the loop: the
    // remaining characters still go out, and the error is returned at the end.
    for (const uint32_t keysym : keysyms)
        typed = send(keysym, true) && send(keysym, false) && typed;
    if (!typed)
        return keysNotSent(refusedText);
    return {};
}

PortalAccessibilityTrust::PortalAccessibilityTrust(std::shared_ptr<RemoteDesktopSession> session)
    : m_session(std::move(session))
{
}

bool PortalAccessibilityTrust::isProcessTrusted()
{
    // A grant kept from an earlier start resumes silently, once; the answer follows.
    if (!m_resumeTried && m_session->state() == RemoteDesktopSession::State::none) {
        // Set before starting, so repeated calls ask for the resume once at most. The task is not
        // awaited: this call usually still answers false, and a later one sees the started state.
        m_resumeTried = true;
        m_session->start(false);
    }
    return m_session->state() == RemoteDesktopSession::State::started;
}

QCoro::Task<bool> PortalAccessibilityTrust::requestTrust()
{
    // The local copy keeps the session alive in the coroutine's frame, even if this object is
    // destroyed while the user is being asked.
    auto session = m_session;
    co_return co_await session->start(true);
}

} // namespace platform
