// Key presses through the desktop portal's remote keyboard (GNOME, KDE): each
// key goes by its keysym, and the desktop finds it in the user's layout,
// dropping what the layout lacks; such text is typed not at all, and the typing
// says so. The grant is the session's; without it nothing is pressed and the
// press says so.
#pragma once

#include "Platform/Desktop/AccessibilityTrust.h"
#include "Platform/Desktop/DesktopLayout.h"
#include "Platform/Desktop/KeyInjector.h"
#include "Platform/Desktop/RemoteDesktopSession.h"

#include <memory>

namespace platform {

class PortalKeyInjector final : public KeyInjector {
public:
    // Without the layout, every keysym is sent and the desktop's word taken for it.
    explicit PortalKeyInjector(
        std::shared_ptr<RemoteDesktopSession> session, std::shared_ptr<const DesktopLayout> layout = nullptr);

    bool canInjectKeys() const override;
    // The portal tells no focused window: the ordinary paste chord serves.
    std::optional<std::string> focusedWindowClass() override { return std::nullopt; }
    Outcome<DesktopError> press(const KeyCombination& combination) override;
    Outcome<DesktopError> type(const std::string& text) override;

private:
    bool send(uint32_t keysym, bool pressed);

    std::shared_ptr<RemoteDesktopSession> m_session;
    std::shared_ptr<const DesktopLayout> m_layout;
};

// Trusted while the session runs; asking for the trust starts it, with the
// desktop's dialog where no stored grant resumes it.
class PortalAccessibilityTrust final : public AccessibilityTrust {
public:
    explicit PortalAccessibilityTrust(std::shared_ptr<RemoteDesktopSession> session);

    bool isProcessTrusted() override;
    QCoro::Task<bool> requestTrust() override;
    std::string missing() const override { return m_session->missing(); }

private:
    std::shared_ptr<RemoteDesktopSession> m_session;
    bool m_resumeTried = false;
};

} // namespace platform
