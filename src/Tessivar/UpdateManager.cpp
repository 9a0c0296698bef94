#include "Tessivar/UpdateManager.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

#include "TessivarCore/CoreLog.h"
#include "TessivarCore/Services/Background.h"
#include "TessivarCore/Services/Diagnostics.h"

#ifndef TESSIVAR_VERSION
#define TESSIVAR_VERSION "0.0.0"
#endif
#ifndef TESSIVAR_BUILD_NUMBER
#define TESSIVAR_BUILD_NUMBER "0"
#endif

namespace tessivar {
namespace {

const platform::Logger logger = coreLogger("UpdateManager", "[UpdateManager] ");

void offerReleasePage(const platform::Release& release)
{
    QMessageBox box(QMessageBox::Information, "Tessivar",
        QString::fromStdString("Tessivar " + release.version + " is available."),
        QMessageBox::Open | QMessageBox::Close);
    box.setInformativeText("Open the release page to read about it and to get it.");
    if (box.exec() == QMessageBox::Open)
        QDesktopServices::openUrl(QUrl(QString::fromStdString(release.page)));
}

} // namespace

UpdateManager::UpdateManager(std::optional<platform::UpdateFeed> feed, Version version, Clock& clock,
    std::function<void(const platform::Release&)> offerRelease)
    : m_feed(std::move(feed))
    , m_version(std::move(version))
    , m_clock(clock)
    , m_offerRelease(std::move(offerRelease))
{
}

UpdateManager::~UpdateManager()
{
    *m_alive = false;
}

UpdateManager& UpdateManager::shared()
{
    const std::string address = platform::UpdateFeed::builtInAddress();
    static UpdateManager manager(address.empty() ? std::nullopt : std::optional(platform::UpdateFeed(address)),
        Version { TESSIVAR_VERSION, TESSIVAR_BUILD_NUMBER }, QtClock::shared(), offerReleasePage);
    return manager;
}

void UpdateManager::initialize()
{
    logger.info("Initializing auto-updater...");
    if (!m_feed) {
        logger.info("No update feed address was set when Tessivar was built: checking for updates is off");
        return;
    }
    logger.info("✅ Auto-updater initialized");
    logger.info("Feed URL: " + m_feed->address());
    logger.info("Auto-check enabled: true");
    check(Trigger::automatic);
}

void UpdateManager::checkForUpdates()
{
    logger.info("Manual update check requested...");
    isCheckingForUpdates = true;
    m_busyReset = m_clock.startTimer(busyFlagDuration, TimerRepetition::once, [this] { isCheckingForUpdates = false; });
    if (m_feed)
        check(Trigger::user);
}

std::string UpdateManager::currentVersion() const
{
    return m_version.version + " (Build " + m_version.build + ")";
}

QCoro::Task<void> UpdateManager::check(Trigger trigger)
{
    const std::weak_ptr<bool> alive = m_alive;
    struct Outcome {
        std::optional<platform::Release> release;
        std::string failure;
    };
    auto reading = runInBackground([feed = *m_feed]() -> Outcome {
        try {
            return { feed.latest(), {} };
        } catch (...) {
            return { std::nullopt, describeFailure(std::current_exception()) };
        }
    });
    Outcome outcome = co_await reading;
    if (alive.expired())
        co_return;
    if (!outcome.release) {
        logger.info("⚠️ Update check failed: " + outcome.failure);
        co_return;
    }
    if (platform::UpdateFeed::compareVersions(outcome.release->version, m_version.version) <= 0) {
        logger.info("Tessivar " + m_version.version + " is the newest version");
        co_return;
    }
    logger.info("Tessivar " + outcome.release->version + " is available: " + outcome.release->page);
    const bool announced = m_available && m_available->version == outcome.release->version;
    m_available = outcome.release;
    if (m_offerRelease && (trigger == Trigger::user || !announced))
        m_offerRelease(*m_available);
}

} // namespace tessivar
