// Knows which other application is in front, so that a dictation can be
// attributed to it and a per-app rule chosen. It follows every activation on the
// desktop and ignores this application itself. Main thread only.
#pragma once

#include "Platform/Desktop/Workspace.h"
#include "TessivarCore/Published.h"
#include "TessivarCore/Services/DetectedApp.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessivar {

class AppDetectionService {
public:
    // ownBundleId and ownProcessIdentifier name this application, which is never reported.
    AppDetectionService(
        std::shared_ptr<platform::Workspace> workspace, std::string ownBundleId, int ownProcessIdentifier);

    static AppDetectionService& shared();

    Published<std::optional<DetectedApp>> currentApp;

    void detectFrontmostApp();
    // The applications with a window on the desktop, in the desktop's order,
    // this one included.
    std::vector<platform::RunningApplication> runningApplications() const { return m_workspace->runningApplications(); }
    const std::string& ownBundleId() const { return m_ownBundleId; }
    int ownProcessIdentifier() const { return m_ownProcessIdentifier; }
    // A PNG of the icon scaled to fill 128 × 128 pixels; none without an icon.
    static std::optional<std::vector<uint8_t>> getIconData(const DetectedApp& app);

private:
    std::shared_ptr<platform::Workspace> m_workspace;
    std::string m_ownBundleId;
    int m_ownProcessIdentifier;
};

} // namespace tessivar
