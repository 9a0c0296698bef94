// The user hears by a notification when the settings could not be read or
// saved. The settings store says when: once for a damaged file, and once for
// a run of failed saves (a full disk fails every change until room is made);
// the changes still hold until Tessivar quits.
#pragma once

#include <string_view>

#include "Platform/Desktop/UserDefaults.h"
#include "TessivarCore/Services/NotificationManager.h"

namespace tessivar {

inline constexpr std::string_view settingsProblemTitle = "Settings problem";

// From now on, and at once for a problem the store found when it loaded.
// The notifications must outlive the defaults.
void noticeSettingsProblems(platform::UserDefaults& defaults, NotificationManager& notifications);

} // namespace tessivar
