/*
 * Checks that SettingsViewModel mirrors the engine's state and counts the transcripts in AppState,
 * both at construction and after later changes. The model subscribes to two sources that it does
 * not own, so its subscriptions must end with it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Support/FakeLoginItem.h"
#include "Support/FakeUserDefaults.h"
#include "TessivarCore/State/AppState.h"
#include "TessivarCore/State/EngineStatus.h"
#include "TessivarCore/State/SettingsViewModel.h"

namespace {

using tessivar::TranscriptItem;

// The order of members matters: appState is built from the two fakes declared above it.
struct SettingsViewModelTest : testing::Test {
    testing_support::FakeUserDefaults defaults;
    testing_support::FakeLoginItem loginItem;
    tessivar::AppState appState { defaults, loginItem };
    tessivar::EngineStatus engine;
};

TranscriptItem lasting(double seconds)
{
    return TranscriptItem("text", std::nullopt, std::nullopt, {}, seconds);
}

TEST_F(SettingsViewModelTest, FollowsTheEngineFromTheStart)
{
    // Set before the model exists, so the model has to take over the current value and not just
    // later changes.
    engine.isModelsReady = true;
    tessivar::SettingsViewModel model(engine, appState);
    EXPECT_TRUE(model.isModelsReady.get());
    EXPECT_EQ(model.downloadProgress.get(), 0.0);

    engine.engineError = std::string("Model download failed: offline");
    EXPECT_EQ(model.engineError.get(), "Model download failed: offline");
    engine.engineError = std::nullopt;
    EXPECT_EQ(model.engineError.get(), std::nullopt);
}

TEST_F(SettingsViewModelTest, CountsTranscriptsWithARealDuration)
{
    // Only 2.5 and 10 count; zero, negative and NaN durations do not.
    appState.recentTranscripts = { lasting(0), lasting(2.5), lasting(10), lasting(-1), lasting(std::nan("")) };
    tessivar::SettingsViewModel model(engine, appState);
    EXPECT_EQ(model.validTranscriptsCount.get(), 2);
    appState.recentTranscripts.modify([](auto& items) { items.clear(); });
    EXPECT_EQ(model.validTranscriptsCount.get(), 0);
}

TEST_F(SettingsViewModelTest, SourcesOutliveTheModel)
{
    auto model = std::make_unique<tessivar::SettingsViewModel>(engine, appState);
    model.reset();
    // Both sources change after the model is gone. A subscription left behind would call into the
    // destroyed model, so getting to the end is the whole check.
    engine.isModelsReady = true;
    appState.recentTranscripts = { lasting(1) };
    SUCCEED();
}

} // namespace
