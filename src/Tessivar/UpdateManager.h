// The application's update checks: at launch, and when the user asks from the
// settings, it reads the release feed whose address is fixed when the
// application is built and, when a newer version is out, offers its release
// page. It downloads and runs nothing. Without a feed address it checks
// nothing and says so in the log. Main thread only.
#pragma once

#ifndef Q_MOC_RUN
#include "Platform/Desktop/UpdateFeed.h"
#include "TessivarCore/Published.h"
#include "TessivarCore/Services/Clock.h"

#include <QCoroTask>
#endif

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tessivar {

class UpdateManager {
public:
    static constexpr std::chrono::seconds busyFlagDuration { 2 };

    struct Version {
        std::string version; // the short version, "0.1.0"
        std::string build; // the build number
    };

    // offerRelease shows the user the newer release; a check finding none is silent.
    UpdateManager(std::optional<platform::UpdateFeed> feed, Version version, Clock& clock,
        std::function<void(const platform::Release&)> offerRelease);
    ~UpdateManager();

    // The application's own: the built-in feed, if any, and the built version.
    static UpdateManager& shared();

    Published<bool> isCheckingForUpdates { false };

    // Starts the checks: one now, in the background.
    void initialize();
    // The user's own check; the busy flag is up for two seconds.
    void checkForUpdates();
    // "0.1.0 (Build 0)".
    std::string currentVersion() const;

    // The release found by the last check, when it is newer than this version.
    const std::optional<platform::Release>& availableRelease() const { return m_available; }

private:
    enum class Trigger { automatic, user };
    QCoro::Task<void> check(Trigger trigger);

    std::optional<platform::UpdateFeed> m_feed;
    Version m_version;
    Clock& m_clock;
    std::function<void(const platform::Release&)> m_offerRelease;
    Clock::Timer m_busyReset;
    std::optional<platform::Release> m_available;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace tessivar
