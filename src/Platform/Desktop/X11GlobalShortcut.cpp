/*
 * Asks the X server for key grabs and turns the key events they bring into calls of the press
 * handler. The constructor looks up the modifier masks that both grabbing and event filtering use,
 * then ties the connection's socket to the Qt event loop. bind() keeps the first candidate that
 * can be grabbed in m_grab, and handleEvent() compares key events with it. unbind() clears the
 * grab, handler and held-key state together; bind() and the destructor both begin with it.
 */
#include "Platform/Desktop/X11GlobalShortcut.h"

#include "Platform/Base/Logger.h"

// The XKB header names a field "explicit", which C++ reserves.
#define explicit explicitComponents
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon.h>

#include <array>

namespace platform {
namespace {

const Logger logger("com.tessivar.core", "GlobalShortcut");

// Without this flag a held key sends a release before each repeated press, and those releases
// would clear m_keyHeld and let the handler run again. Where XKB is missing the function returns
// quietly and the shortcut still works.
void makeAutoRepeatDetectable(xcb_connection_t* connection)
{
    // XKB requires this handshake before the connection's other XKB requests.
    auto useCookie = xcb_xkb_use_extension(connection, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION);
    XcbReply<xcb_xkb_use_extension_reply_t> use(xcb_xkb_use_extension_reply(connection, useCookie, nullptr));
    if (!use || !use->supported)
        return;
    const uint32_t flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    // The flag is passed twice: first as the set of flags to change, then as their new values.
    auto cookie = xcb_xkb_per_client_flags(connection, XCB_XKB_ID_USE_CORE_KBD, flag, flag, 0, 0, 0);
    std::free(xcb_xkb_per_client_flags_reply(connection, cookie, nullptr));
}

} // namespace

X11GlobalShortcut::X11GlobalShortcut()
{
    // Shift, Control and Caps Lock have fixed bits in the X protocol, but Alt, Super and Num Lock
    // sit wherever the keyboard map puts them.
    m_altMask = m_connection.modifierMaskOf(XKB_KEY_Alt_L);
    m_superMask = m_connection.modifierMaskOf(XKB_KEY_Super_L);
    m_numLockMask = m_connection.modifierMaskOf(XKB_KEY_Num_Lock);
    makeAutoRepeatDetectable(m_connection.get());
    m_notifier = std::make_unique<QSocketNotifier>(m_connection.fileDescriptor(), QSocketNotifier::Read);
    // The captured this stays valid because the connection ends with m_notifier, which this object
    // owns.
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { handleEvents(); });
}

X11GlobalShortcut::~X11GlobalShortcut()
{
    unbind();
}

// The old binding goes first, so when no candidate can be grabbed, or the list is empty, nothing
// is bound afterwards.
std::optional<KeyCombination> X11GlobalShortcut::bind(std::span<const KeyCombination> candidates, PressHandler onPress)
{
    unbind();
    for (const KeyCombination& combination : candidates) {
        if (auto made = grab(combination)) {
            m_grab = made;
            m_bound = combination;
            m_onPress = std::move(onPress);
            // Waiting for the grab's replies may have queued events the socket no longer announces.
            QMetaObject::invokeMethod(
                m_notifier.get(), [this] { handleEvents(); }, Qt::QueuedConnection);
            logger.info("Bound " + combination.description());
            return combination;
        }
        logger.notice(combination.description() + " is held by another program");
    }
    return std::nullopt;
}

void X11GlobalShortcut::unbind()
{
    if (m_grab)
        ungrab(*m_grab);
    m_grab.reset();
    m_bound.reset();
    m_onPress = nullptr;
    // A release that comes after the grab is gone is ignored, so a flag left set would swallow the
    // next binding's first press.
    m_keyHeld = false;
}

std::optional<KeyCombination> X11GlobalShortcut::firstAvailable(std::span<const KeyCombination> candidates)
{
    for (const KeyCombination& combination : candidates) {
        // Our own binding counts as available. A trial would succeed, since X refuses only other
        // clients' grabs, but giving it back would drop the live grab.
        if (combination == m_bound)
            return combination;
        // A trial grab, given back at once: X tells only by refusing one.
        if (auto made = grab(combination)) {
            ungrab(*made);
            return combination;
        }
    }
    return std::nullopt;
}

// Shift is 1 and Control is 4, so the two together give 5.
uint16_t X11GlobalShortcut::maskOf(const KeyCombination& combination) const
{
    uint16_t mask = 0;
    if (combination.has(Modifier::shift))
        mask |= XCB_MOD_MASK_SHIFT;
    if (combination.has(Modifier::control))
        mask |= XCB_MOD_MASK_CONTROL;
    if (combination.has(Modifier::alt))
        mask |= m_altMask;
    if (combination.has(Modifier::super))
        mask |= m_superMask;
    return mask;
}

std::optional<X11GlobalShortcut::Grab> X11GlobalShortcut::grab(const KeyCombination& combination)
{
    const xkb_keysym_t keysym = xkb_keysym_from_name(combination.key.c_str(), XKB_KEYSYM_CASE_INSENSITIVE);
    const auto keycode = m_connection.keyboardMap().keycodeOf(keysym);
    if (keysym == XKB_KEY_NoSymbol || !keycode)
        return std::nullopt;
    // Only the combination's own modifiers are stored. With 5 for Control+Shift and Num Lock on
    // 16, the loop below grabs 5, 7, 21 and 23.
    const Grab made { *keycode, maskOf(combination) };
    // Caps Lock and Num Lock change the state a press reports, so grab every mix of them.
    const std::array<uint16_t, 4> locks { 0, XCB_MOD_MASK_LOCK, m_numLockMask,
        static_cast<uint16_t>(XCB_MOD_MASK_LOCK | m_numLockMask) };
    bool refused = false;
    for (uint16_t lock : locks) {
        // The checked form returns a refusal here instead of queueing it as an event. The
        // asynchronous modes keep the keyboard from freezing while the grab is active.
        auto cookie = xcb_grab_key_checked(m_connection.get(), 1, m_connection.root(), made.modifiers | lock,
            made.keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        if (xcb_generic_error_t* error = xcb_request_check(m_connection.get(), cookie)) {
            std::free(error);
            refused = true;
        }
    }
    // One refusal undoes all four, so a grab never works in only some lock states. Ungrabbing a
    // state that was refused has no effect.
    if (refused) {
        ungrab(made);
        return std::nullopt;
    }
    return made;
}

void X11GlobalShortcut::ungrab(const Grab& grab)
{
    // Ungrabbing with any-modifier would also drop grabs of the same key that another
    // binding of ours holds, so name each lock state again.
    for (uint16_t lock : { uint16_t(0), uint16_t(XCB_MOD_MASK_LOCK), m_numLockMask,
             static_cast<uint16_t>(XCB_MOD_MASK_LOCK | m_numLockMask) })
        xcb_ungrab_key(m_connection.get(), grab.keycode, m_connection.root(), grab.modifiers | lock);
    // Ungrab requests have no reply to wait for, so unflushed they could stay in the output
    // buffer.
    m_connection.flush();
}

void X11GlobalShortcut::handleEvents()
{
    // Polling may read several events from the socket at once, so the loop runs until the queue is
    // empty.
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection.get())) {
        handleEvent(*event);
        std::free(event);
    }
    // A lost display leaves the socket readable for ever: stop listening to it.
    if (m_connection.hasError()) {
        m_notifier->setEnabled(false);
        logger.error("The X display went away; the shortcut is gone");
    }
}

void X11GlobalShortcut::handleEvent(const xcb_generic_event_t& event)
{
    const uint8_t type = event.response_type & 0x7f;
    if ((type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) || !m_grab)
        return;
    const auto& key = reinterpret_cast<const xcb_key_press_event_t&>(event);
    if (key.detail != m_grab->keycode)
        return;
    // Modifiers are not compared here, because the user may let go of them before the key.
    if (type == XCB_KEY_RELEASE) {
        m_keyHeld = false;
        return;
    }
    // Drops the lock bits and, above 0xff, the mouse buttons. With Num Lock on 16, a state of
    // 0x115 (button 1, Num Lock, Control+Shift) becomes 5.
    const uint16_t state = key.state & ~(XCB_MOD_MASK_LOCK | m_numLockMask) & 0xff;
    // With detectable auto-repeat a held key sends presses without releases: only the first counts.
    if (state != m_grab->modifiers || m_keyHeld)
        return;
    m_keyHeld = true;
    if (m_onPress)
        m_onPress();
}

} // namespace platform
