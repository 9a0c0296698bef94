#include "Tessivar/SettingsProblemNotice.h"

namespace tessivar {
namespace {

// Each notice replaces the one before: the latest problem is the one that holds.
constexpr std::string_view settingsProblemIdentifier = "settings-problem";

} // namespace

void noticeSettingsProblems(platform::UserDefaults& defaults, NotificationManager& notifications)
{
    // The store may call from any thread; the notification is posted on the manager's.
    defaults.setProblemObserver([&notifications](const platform::UserDefaultsProblem& problem) {
        notifications.sendNotification(
            std::string(settingsProblemTitle), problem.message, std::string(settingsProblemIdentifier));
    });
}

} // namespace tessivar
