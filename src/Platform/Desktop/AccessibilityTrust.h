// Whether the application may drive other applications with synthetic key events,
// which is what pasting into them needs.
#pragma once

namespace platform {

class AccessibilityTrust {
public:
    virtual ~AccessibilityTrust() = default;
    virtual bool isProcessTrusted() = 0;
};

// Trusted when there is an X display whose server offers the XTEST extension.
class X11AccessibilityTrust final : public AccessibilityTrust {
public:
    bool isProcessTrusted() override;
};

} // namespace platform
