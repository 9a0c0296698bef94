// Whether the application may drive other applications with synthetic key events,
// which is what pasting into them needs.
#pragma once

#ifndef Q_MOC_RUN
#include <QCoroTask>
#endif

#include <string>

namespace platform {

class AccessibilityTrust {
public:
    virtual ~AccessibilityTrust() = default;
    virtual bool isProcessTrusted() = 0;
    // Asks the desktop for the trust where it grants it on request (a portal's
    // dialog), and answers whether the process is trusted then. Where the desktop
    // keeps no such grant, it only answers.
    virtual QCoro::Task<bool> requestTrust() { co_return isProcessTrusted(); }
    // What keeps the process from typing, in the user's words; empty when
    // nothing does or the desktop does not tell.
    virtual std::string missing() const { return {}; }
};

// Trusted when there is an X display whose server offers the XTEST extension.
class X11AccessibilityTrust final : public AccessibilityTrust {
public:
    bool isProcessTrusted() override;
};

} // namespace platform
