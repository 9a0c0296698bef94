// The personas engine over fakes, for tests of the rewrite: the application
// state on defaults in memory, and the notifications and sounds it reports a
// fallback through, with their fakes at hand to read what was posted and
// played. The providers are the test's own, handed to the engine it makes.
#pragma once

#include "Support/DesktopFakes.h"
#include "Support/FakeLoginItem.h"
#include "Support/FakeUserDefaults.h"
#include "TessivarCore/Rewriting/PersonasEngine.h"
#include "TessivarCore/Services/NotificationManager.h"
#include "TessivarCore/Services/SoundManager.h"
#include "TessivarCore/State/AppState.h"

#include <memory>

namespace testing_support {

struct PersonasEngineRig {
    // An engine over this rig's state, notifications and sounds, that must not
    // outlive the rig. A provider may be left out where the test's settings
    // never choose it.
    std::unique_ptr<tessivar::PersonasEngine> makeEngine(std::shared_ptr<tessivar::AIProviderProtocol> openRouter,
        std::shared_ptr<tessivar::AIProviderProtocol> onDevice = nullptr)
    {
        tessivar::PersonasEngine::Dependencies dependencies;
        dependencies.notifications = &notifications;
        dependencies.sounds = &sounds;
        dependencies.openRouter = std::move(openRouter);
        dependencies.onDevice = std::move(onDevice);
        return std::make_unique<tessivar::PersonasEngine>(state, std::move(dependencies));
    }

    FakeUserDefaults defaults;
    FakeLoginItem loginItem;
    tessivar::AppState state { defaults, loginItem };
    FakeNotifications* posted = new FakeNotifications; // owned by notifications
    tessivar::NotificationManager notifications { std::unique_ptr<platform::Notifications>(posted) };
    FakeSounds* played = new FakeSounds; // owned by sounds
    tessivar::SoundManager sounds { std::unique_ptr<platform::Sounds>(played) };
};

} // namespace testing_support
