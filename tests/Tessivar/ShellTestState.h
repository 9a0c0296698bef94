// The state the shell's services work on in tests: the application state over
// fake user defaults, and a permission manager over fake desktop permissions
// (microphone and accessibility granted), on a manual clock.
#pragma once

#include "Support/DesktopFakes.h"
#include "Support/FakeLoginItem.h"
#include "Support/FakeUserDefaults.h"
#include "Support/LogRecorder.h"
#include "Support/ManualClock.h"
#include "TessivarCore/Services/PermissionManager.h"
#include "TessivarCore/State/AppState.h"

#include <memory>

namespace testing_support {

struct ShellTestState {
    LogRecorder log;
    ManualClock clock;
    FakeUserDefaults defaults;
    FakeLoginItem loginItem;
    tessivar::AppState appState { defaults, loginItem };
    std::shared_ptr<FakeMicrophonePermission> microphone = std::make_shared<FakeMicrophonePermission>();
    FakeAccessibilityTrust trust;
    FakeSettingsLinks links;
    tessivar::PermissionManager permissions { microphone, trust, links, clock };
};

} // namespace testing_support
