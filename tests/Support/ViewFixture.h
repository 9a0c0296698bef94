// The objects that the popover and the onboarding window observe, built on
// fakes: the application state over defaults in memory, the permissions over
// a fake microphone and accessibility trust, the engine over scripted model
// files, notifications that record what was posted, a manual clock and a
// pasteboard in memory. A test sets the fakes, then lets the event loop
// carry the changes to the views.
#pragma once

#include "Support/DesktopFakes.h"
#include "Support/EventLoop.h"
#include "Support/FakeLoginItem.h"
#include "Support/FakeUserDefaults.h"
#include "Support/ManualClock.h"
#include "Support/ManualPlatformClock.h"
#include "Support/ScriptedModels.h"
#include "TessivarCore/Dictation/EngineCoordinatorViewModel.h"
#include "TessivarCore/Dictation/ResamplingSampleConverter.h"
#include "TessivarCore/Services/NotificationManager.h"
#include "TessivarCore/Services/PermissionManager.h"
#include "TessivarCore/Services/SoundManager.h"
#include "TessivarCore/State/AppState.h"

#include <memory>

namespace testing_support {

class NoTranscriber final : public tessivar::ChunkTranscriber {
public:
    std::string transcribe(std::span<const float>) override { return {}; }
};

struct ViewFixture {
    FakeUserDefaults defaults;
    FakeLoginItem loginItem;
    std::shared_ptr<tessivar::AppState> appState = std::make_shared<tessivar::AppState>(defaults, loginItem);

    ManualClock clock;
    std::shared_ptr<FakeMicrophonePermission> microphonePermission = std::make_shared<FakeMicrophonePermission>();
    FakeAccessibilityTrust accessibility;
    FakeSettingsLinks settingsLinks;
    tessivar::PermissionManager permissions { microphonePermission, accessibility, settingsLinks, clock };

    FakeNotifications* postedNotifications = new FakeNotifications;
    tessivar::NotificationManager notifications { std::unique_ptr<FakeNotifications>(postedNotifications) };
    FakeSounds* playedSounds = new FakeSounds;
    tessivar::SoundManager sounds { std::unique_ptr<FakeSounds>(playedSounds) };
    FakePasteboard pasteboard;

    ScriptedModels models;
    std::shared_ptr<ManualPlatformClock> platformClock = std::make_shared<ManualPlatformClock>();
    std::shared_ptr<FakeMicrophone> microphone = std::make_shared<FakeMicrophone>();
    tessivar::MetricsLogger metrics { std::nullopt };
    std::unique_ptr<tessivar::EngineCoordinatorViewModel> engine = makeEngine();

    ~ViewFixture()
    {
        // A download still held would keep the loader's worker waiting for ever.
        models.holdDownloads = false;
        models.releasedDownloads.release(4);
    }

    std::unique_ptr<tessivar::EngineCoordinatorViewModel> makeEngine()
    {
        tessivar::EngineCoordinatorViewModel::Services services { appState, sounds, notifications, clock };
        tessivar::EngineCoordinatorViewModel::RecognizerParts parts;
        parts.microphone = microphone;
        parts.makeConverter = tessivar::ResamplingSampleConverter::factory();
        parts.models = std::make_shared<tessivar::RecognitionModelLoader>(models.operations(), platformClock);
        parts.transcriber = std::make_shared<NoTranscriber>();
        parts.metrics = &metrics;
        parts.chunkClock = platformClock;
        return std::make_unique<tessivar::EngineCoordinatorViewModel>(services, std::move(parts));
    }

    template <typename Predicate> static bool settleUntil(Predicate done) { return testing_support::settleUntil(done); }
    static void settle() { testing_support::settle(); }
};

} // namespace testing_support
