// The onboarding's page flow as plain values: the footer's buttons on each
// page, how the background download moves it, and what the download page
// shows in each state.
#include "TessivarPermissions/ModelDownloadState.h"
#include "TessivarPermissions/OnboardingFlow.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using tessivar::OnboardingFlow;

// Names the flow's calls as values, so that a case can list a whole path as data.
enum class Step { next, previous, skip, modelPage, downloadStarts, downloadSucceeds, downloadFails, alreadyReady };

void apply(OnboardingFlow& flow, Step step)
{
    switch (step) {
    case Step::next: flow.next(); break;
    case Step::previous: flow.previous(); break;
    case Step::skip: flow.skipAccessibility(); break;
    case Step::modelPage: flow.showModelPage(); break;
    case Step::downloadStarts: flow.downloadStarted(); break;
    // An empty optional means the download succeeded; a string means it failed with that message.
    case Step::downloadSucceeds: flow.downloadFinished(std::nullopt); break;
    case Step::downloadFails: flow.downloadFinished(std::string("Model download failed: offline")); break;
    case Step::alreadyReady: flow.modelsAlreadyReady(); break;
    }
}

TEST(OnboardingFlow, MovesThroughThePagesAsTheFooterAndTheDownloadSay)
{
    using enum Step;
    // When nextShown is false the test doesn't read nextEnabled, so its value in those rows
    // carries no meaning.
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int page;
        bool previousEnabled, nextShown, nextEnabled;
    };
    // Pages count from 0, the welcome page, through three permission pages (3 is notifications) to
    // 4, the download, and 5, the last. Next goes from 3 to 4 while the models are missing and
    // from 3 straight to 5 once they are ready. For example downloadStarts, next,
    // downloadSucceeds, next, next, next visits 0, 1, 1, 2, 3, 5. Success moves the page by itself
    // only when page 4 is showing. Previous steps back one at a time, so from 5 it does reach 4.
    const std::vector<Case> cases {
        { "opens on the welcome page", {}, 0, false, true, true },
        { "Next walks the permission pages", { next, next, next }, 3, true, true, true },
        { "Previous goes back", { next, next, previous }, 1, true, true, true },
        { "Previous does nothing on the first page", { previous }, 0, false, true, true },
        { "Skip for now shows notifications", { next, next, skip }, 3, true, true, true },
        { "the download page waits for the download", { downloadStarts, next, next, next, next }, 4, true, true,
            false },
        { "Next there does nothing while it runs", { downloadStarts, next, next, next, next, next }, 4, true, true,
            false },
        { "finishing on the download page moves on", { downloadStarts, next, next, next, next, downloadSucceeds }, 5,
            true, false, true },
        { "finishing elsewhere keeps the page", { downloadStarts, next, downloadSucceeds }, 1, true, true, true },
        { "then Next on notifications passes the download page by",
            { downloadStarts, next, downloadSucceeds, next, next, next }, 5, true, false, true },
        { "models already there pass it by too", { alreadyReady, next, next, next, next }, 5, true, false, true },
        { "Previous on the last page shows the ready download page", { alreadyReady, next, next, next, next, previous },
            4, true, true, true },
        { "a failure keeps Next disabled there", { downloadStarts, downloadFails, next, next, next, next }, 4, true,
            true, false },
        { "a failure while the page is shown stays there", { downloadStarts, next, next, next, next, downloadFails }, 4,
            true, true, false },
        { "the popover's model card opens the model page with its failure",
            { downloadStarts, downloadFails, modelPage }, 4, true, true, false },
        { "and Previous leads back to the permissions", { downloadStarts, downloadFails, modelPage, previous }, 3, true,
            true, true },
        { "ready models show there too", { alreadyReady, modelPage }, 4, true, true, true },
        { "a retry that succeeds moves on",
            { downloadStarts, downloadFails, next, next, next, next, downloadStarts, downloadSucceeds }, 5, true, false,
            true },
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // A fresh flow for each case, since a download's result would otherwise carry over into
        // the next one.
        OnboardingFlow flow;
        for (Step step : testCase.steps)
            apply(flow, step);
        EXPECT_EQ(flow.currentStep(), testCase.page);
        EXPECT_EQ(flow.isPreviousEnabled(), testCase.previousEnabled);
        EXPECT_EQ(flow.isNextShown(), testCase.nextShown);
        // Next's enabled state matters only where the button is shown, so it is left unchecked on
        // the last page.
        if (testCase.nextShown) {
            EXPECT_EQ(flow.isNextEnabled(), testCase.nextEnabled);
        }
    }
}

TEST(OnboardingFlow, KeepsAFailureUntilTheNextDownloadStarts)
{
    OnboardingFlow flow;
    // A finished download with an error is neither running nor complete. The message is what tells
    // it apart from a flow that never started.
    flow.downloadStarted();
    flow.downloadFinished(std::string("Model download failed: offline"));
    EXPECT_FALSE(flow.isDownloadingModel());
    EXPECT_FALSE(flow.isModelDownloadComplete());
    EXPECT_EQ(flow.downloadError(), "Model download failed: offline");
    flow.downloadStarted();
    EXPECT_TRUE(flow.isDownloadingModel());
    // Starting again clears the old message at once, so a retry doesn't run with the last failure
    // still on show.
    EXPECT_EQ(flow.downloadError(), std::nullopt);
}

TEST(OnboardingFlow, CanBeDismissedOnlyWithTheMicrophoneAndTheModels)
{
    OnboardingFlow flow;
    // The argument is the microphone permission, which the caller supplies; the flow itself knows
    // only about the models. One without the other is not enough.
    EXPECT_FALSE(flow.canDismiss(true));
    flow.modelsAlreadyReady();
    EXPECT_FALSE(flow.canDismiss(false));
    EXPECT_TRUE(flow.canDismiss(true));
}

TEST(ModelDownloadState, IsDecidedRunningThenFailedThenReadyThenIdle)
{
    using tessivar::ModelDownloadState;
    const std::optional<std::string> error = "Model download failed: offline";
    struct Case {
        bool downloading;
        std::optional<std::string> error;
        bool complete;
        ModelDownloadState state;
        std::string_view title;
    };
    // The rows overlap on purpose to show the order of precedence. With all three inputs set the
    // state is downloading; take away the running download and the error wins over complete; take
    // away the error and it is ready; with nothing set it is idle.
    const std::vector<Case> cases {
        { true, error, true, ModelDownloadState::downloading, "" },
        { false, error, true, ModelDownloadState::failed, "Download failed" },
        { false, std::nullopt, true, ModelDownloadState::ready, "Ready!" },
        { false, std::nullopt, false, ModelDownloadState::idle, "Download model" },
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.title);
        const auto state = tessivar::modelDownloadState(testCase.downloading, testCase.error, testCase.complete);
        EXPECT_EQ(state, testCase.state);
        const auto look = tessivar::modelDownloadLook(state);
        EXPECT_EQ(look.title, testCase.title);
        // The error text belongs to the failed state alone, so a leftover error can't show during
        // a retry, when the state is downloading.
        EXPECT_EQ(look.showsError, state == ModelDownloadState::failed);
    }
}

} // namespace
