/*
 * Keeps currentApp in step with the desktop: the constructor and each activation run
 * detectFrontmostApp, which asks the workspace afresh and either publishes a complete DetectedApp
 * or clears the value. Nothing is carried over from the previous application. Without a usable
 * desktop the shared service runs on a workspace that reports nothing, so callers see no
 * application instead of an exception.
 */
#include "TessivarCore/Services/AppDetectionService.h"

#include "Platform/Base/Logger.h"
#include "Platform/Desktop/DesktopError.h"
#include "Platform/Desktop/EwmhWorkspace.h"

#include <QBuffer>

#include <unistd.h>

namespace tessivar {
namespace {

constexpr int iconSide = 128;
constexpr auto ownDesktopEntry = "com.tessivar.Tessivar";

const platform::Logger logger("com.tessivar.core", "AppDetection");

// A workspace that sees nothing, for a process without a display.
class NoWorkspace final : public platform::Workspace {
public:
    std::optional<platform::RunningApplication> frontmostApplication() override { return std::nullopt; }
    std::vector<platform::RunningApplication> runningApplications() override { return {}; }
    void setActivationHandler(ActivationHandler) override { }
};

std::shared_ptr<platform::Workspace> desktopWorkspace()
{
    // Only a DesktopError leads to the empty workspace; any other exception leaves this function,
    // and shared() would then try again on its next call.
    try {
        return std::make_shared<platform::EwmhWorkspace>();
    } catch (const platform::DesktopError& error) {
        logger.error(std::string("[AppDetection] ") + error.what());
        return std::make_shared<NoWorkspace>();
    }
}

} // namespace

AppDetectionService::AppDetectionService(
    std::shared_ptr<platform::Workspace> workspace, std::string ownBundleId, int ownProcessIdentifier)
    : m_workspace(std::move(workspace))
    , m_ownBundleId(std::move(ownBundleId))
    , m_ownProcessIdentifier(ownProcessIdentifier)
{
    // The handler is set before the first detection, so the application already in front is picked
    // up without waiting for an activation.
    m_workspace->setActivationHandler([this] { detectFrontmostApp(); });
    detectFrontmostApp();
}

AppDetectionService& AppDetectionService::shared()
{
    static AppDetectionService service(desktopWorkspace(), ownDesktopEntry, static_cast<int>(getpid()));
    return service;
}

void AppDetectionService::detectFrontmostApp()
{
    const auto front = m_workspace->frontmostApplication();
    if (!front) {
        logger.error("[AppDetection] No frontmost application detected");
        currentApp = std::nullopt;
        return;
    }
    // A window of this process counts as this application whatever entry it matched.
    const bool isOwn = front->bundleIdentifier == m_ownBundleId
        || (front->processIdentifier != 0 && front->processIdentifier == m_ownProcessIdentifier);
    // Tested before the empty identifier below, so a window of this process without one is logged
    // as our own, not as an error. Process identifier 0 never matches.
    if (isOwn) {
        logger.info("[AppDetection] Tessivar is frontmost, ignoring");
        currentApp = std::nullopt;
        return;
    }
    if (front->bundleIdentifier.empty()) {
        logger.error("[AppDetection] Frontmost app has no bundle identifier");
        currentApp = std::nullopt;
        return;
    }
    DetectedApp app { front->bundleIdentifier, front->localizedName.value_or("Unknown App"), std::nullopt };
    if (!front->icon.isNull())
        app.icon = front->icon;
    logger.info("[AppDetection] Detected: " + app.name + " (" + app.bundleId + ")");
    currentApp = std::move(app);
}

std::optional<std::vector<uint8_t>> AppDetectionService::getIconData(const DetectedApp& app)
{
    if (!app.icon || app.icon->isNull())
        return std::nullopt;
    // The aspect ratio is given up to fill the square: a 64 × 32 icon becomes 128 × 128, stretched
    // twice as much in height as in width.
    const QImage square = app.icon->scaled(iconSide, iconSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!square.save(&buffer, "PNG"))
        return std::nullopt;
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

} // namespace tessivar
