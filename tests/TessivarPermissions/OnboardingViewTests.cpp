// The onboarding window over the real engine, permissions and notifications,
// on fakes: the keyboard reaches every control of every page, the background
// download with its failure and Retry, the permission cards' requests with
// their bounds, and finishing.
#include "TessivarPermissions/OnboardingView.h"

#include "Platform/Base/URLError.h"
#include "Support/DesktopFakes.h"
#include "Support/ViewFixture.h"
#include "TessivarCore/Dictation/GlobalShortcutsManager.h"
#include "TessivarCore/Services/Diagnostics.h"
#include "TessivarPermissions/AccessibilityPermissionCard.h"
#include "TessivarPermissions/CompletionCard.h"
#include "TessivarPermissions/MicrophonePermissionCard.h"
#include "TessivarPermissions/ModelDownloadCard.h"
#include "TessivarPermissions/NotificationPermissionCard.h"
#include "TessivarUI/Components/PrimaryButton.h"
#include "TessivarUI/Components/SecondaryButton.h"

#include <QApplication>
#include <QCoroTask>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using platform::KeyCombination;
using testing_support::ViewFixture;

// Owns the fakes and at most one window. The view is declared after the fixture and so destroyed
// before it, while the engine and permissions it was built on still exist. Tests set the fakes
// first, then call open().
class OnboardingViewTest : public testing::Test {
protected:
    void build()
    {
        // The permissions are read before the view exists, so the cards start from what the fakes
        // say now. A test must set its fakes before this runs.
        QCoro::waitFor(fixture.permissions.checkPermissions());
        // The completion callback records the flag's value at the moment it is called, which lets
        // a test check the order of the two. The services read bound and chosenFolder when asked,
        // so a test may change them while the window is open.
        view = std::make_unique<tessivar::OnboardingView>(
            fixture.permissions, *fixture.engine, *fixture.appState,
            [this] { completedWhileFlagWas = fixture.appState->hasCompletedOnboarding.get(); },
            tessivar::OnboardingView::Services { fixture.notifications, fixture.clock, [this] { return bound; },
                [this] { return chosenFolder; }, &fixture.pasteboard });
    }
    tessivar::OnboardingView& open()
    {
        // Builds only when there is no view, so a test may call build() and prepare the view
        // before it is shown. To open a second window, reset the view first.
        if (!view)
            build();
        view->show();
        // Focus and key events need an active window, which a test run doesn't otherwise provide.
        QApplication::setActiveWindow(view.get());
        ViewFixture::settle();
        return *view;
    }
    void click(QAbstractButton* button)
    {
        // A synthetic click on a hidden or disabled button would do nothing and the test would
        // fail somewhere later. The ASSERT leaves only this helper, so the calling test still runs
        // on.
        ASSERT_TRUE(button->isVisible() && button->isEnabled()) << button->text().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        ViewFixture::settle();
    }
    void next(int times = 1)
    {
        for (int time = 0; time < times; ++time)
            click(view->nextButton());
    }
    bool downloadEnded()
    {
        // Tells that no download is running, not that one succeeded; a failure ends the wait as
        // well.
        return ViewFixture::settleUntil([&] { return !view->flow().isDownloadingModel(); });
    }

    ViewFixture fixture;
    std::unique_ptr<tessivar::OnboardingView> view;
    std::optional<KeyCombination> bound;
    std::optional<std::filesystem::path> chosenFolder;
    std::optional<bool> completedWhileFlagWas;
};

// The fixture keeps them; the manager only borrows them.
template <typename T> std::shared_ptr<T> notOwned(T& object)
{
    // The empty deleter leaves the object alone when the last pointer goes. The object must
    // therefore outlive every copy of the pointer.
    return std::shared_ptr<T>(&object, [](T*) {});
}

// Every control that takes the keyboard, shown on the current page or in the footer.
std::vector<QWidget*> keyboardControls(QWidget& root)
{
    std::vector<QWidget*> controls;
    for (QWidget* widget : root.findChildren<QWidget*>()) {
        // isVisibleTo leaves out the widgets of pages that are not current. The policy is a set of
        // bits, so testing TabFocus also takes in StrongFocus but not a control that only takes
        // clicks.
        if (widget->isVisibleTo(&root) && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus))
            controls.push_back(widget);
    }
    return controls;
}

TEST_F(OnboardingViewTest, TabReachesEveryControlOfEveryPage)
{
    // The files are present so that the download ends well, and the permissions are still open so
    // that the cards have requests to offer.
    fixture.models.filesPresent = true;
    fixture.microphonePermission->permission = platform::RecordPermission::undetermined;
    fixture.accessibility.trusted = false;
    fixture.postedNotifications->status = platform::NotificationAuthorization::notDetermined;
    open();
    ASSERT_TRUE(downloadEnded());
    for (int page = 0; page < 5; ++page) {
        SCOPED_TRACE(page);
        const auto expected = keyboardControls(*view);
        // Previous is disabled on the first page, which leaves Next as the one control that is
        // certain; later pages have both.
        EXPECT_GE(expected.size(), page == 0 ? 1u : 2u);
        view->nextButton()->setFocus(Qt::OtherFocusReason);
        std::vector<QWidget*> reached;
        // Enough presses to go round the expected controls twice with two to spare: 3 controls
        // give 8. The focus is recorded before each Tab, so the starting button counts as reached.
        for (std::size_t press = 0; press < 2 * expected.size() + 2; ++press) {
            reached.push_back(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        for (QWidget* control : expected) {
            SCOPED_TRACE(control->accessibleName().toStdString());
            EXPECT_NE(std::find(reached.begin(), reached.end(), control), reached.end());
            // A control without an accessible name could be reached but not announced by a screen
            // reader.
            EXPECT_FALSE(control->accessibleName().isEmpty());
        }
        if (view->flow().currentStep() == 3)
            break; // Next passes the ready download page by
        // Moves on with the Space key, so Next is worked from the keyboard too.
        QTest::keyClick(view->nextButton(), Qt::Key_Space);
        ViewFixture::settle();
    }
    EXPECT_EQ(view->flow().currentStep(), 3);
}

TEST_F(OnboardingViewTest, AFailureSeenLaterStillShowsAndRetryDownloadsAgain)
{
    fixture.models.downloadFails = true;
    open();
    ASSERT_TRUE(downloadEnded()) << "the download starts with the window and fails on the welcome page";
    EXPECT_EQ(view->flow().currentStep(), 0);
    // After a failure Next doesn't pass the download page by, so four presses from the welcome
    // page land on page 4.
    next(4);
    auto* card = view->downloadCard();
    EXPECT_EQ(card->state(), tessivar::ModelDownloadState::failed);
    EXPECT_EQ(card->titleText().toStdString(), "Download failed");
    EXPECT_EQ(card->errorText().toStdString(), "Model download failed: the hub is unreachable");
    EXPECT_FALSE(view->nextButton()->isEnabled());
    EXPECT_TRUE(view->previousButton()->isEnabled());

    fixture.models.downloadFails = false;
    // Holding the download keeps the retry in its running state long enough to be looked at;
    // otherwise it could finish before the check.
    fixture.models.holdDownloads = true;
    const int downloadsBefore = fixture.models.downloads;
    click(card->retryButton());
    // The download may begin some time after the click, so the test waits for the count to rise
    // before it reads the card.
    ASSERT_TRUE(ViewFixture::settleUntil([&] { return fixture.models.downloads == downloadsBefore + 1; }));
    EXPECT_EQ(card->state(), tessivar::ModelDownloadState::downloading);
    // Lets the held download finish, this time without an error.
    fixture.models.releasedDownloads.release();
    ASSERT_TRUE(downloadEnded());
    EXPECT_EQ(view->flow().currentStep(), 5) << "it finished while its page was shown";
}

TEST_F(OnboardingViewTest, AFailureIsToldInWordsWithItsDetailToCopy)
{
    const auto refusal = platform::URLError::badStatus(
        "https://huggingface.co/csukuangfj/x/resolve/2bda32ec70b097a55adaa07d9a7173915b43cc78/tokens.txt", 403);
    struct Case {
        const char* name;
        std::exception_ptr error;
        std::string headline;
    };
    const std::vector<Case> cases {
        { "refused", std::make_exception_ptr(refusal), "The model hub refused the download." },
        { "offline",
            std::make_exception_ptr(
                platform::URLError(platform::URLError::Kind::cannotFindHost, "https://huggingface.co/x")),
            "Could not reach the model hub." },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        // The old view refers to the engine, so it goes before the engine is replaced. It also has
        // to be gone for open() to build a new one.
        view.reset();
        fixture.models.downloadFails = true;
        fixture.models.downloadError = item.error;
        // A new engine starts without the failure of the previous case and meets the error set
        // just above.
        fixture.engine = fixture.makeEngine();
        open();
        ASSERT_TRUE(downloadEnded());
        next(4);
        auto* card = view->downloadCard();
        ASSERT_EQ(card->state(), tessivar::ModelDownloadState::failed);
        EXPECT_EQ(card->headlineText().toStdString(), item.headline);
        EXPECT_FALSE(card->adviceText().isEmpty());
        EXPECT_EQ(card->headlineText().indexOf("http"), -1) << "the words name no address";
        // The expected detail is built with the same describeFailure, so this checks the prefix
        // and where the text ends up, not the wording of the description.
        const std::string detail = "Model download failed: " + tessivar::describeFailure(item.error);
        EXPECT_EQ(card->errorText().toStdString(), detail);
        click(card->copyButton());
        // What is copied must be the full detail, address included, although the headline leaves
        // the address out.
        EXPECT_EQ(fixture.pasteboard.text(platform::Selection::clipboard), detail);
        EXPECT_TRUE(card->retryButton()->isVisible());
        EXPECT_TRUE(card->folderButton()->isVisible());
    }
}

TEST_F(OnboardingViewTest, AChosenModelFolderIsCopiedOrToldWhyNot)
{
    fixture.models.downloadFails = true;
    open();
    ASSERT_TRUE(downloadEnded());
    next(4);
    auto* card = view->downloadCard();

    // chosenFolder is still empty here, which stands for a folder dialog the user cancelled.
    click(card->folderButton());
    EXPECT_EQ(fixture.models.folderCopies, 0) << "nothing is copied when the user cancels";
    EXPECT_EQ(card->state(), tessivar::ModelDownloadState::failed);

    chosenFolder = "/media/usb/empty";
    click(card->folderButton());
    ASSERT_TRUE(downloadEnded());
    // Counts attempts, not successes: this one failed and still makes 1, so the good folder below
    // makes 2.
    EXPECT_EQ(fixture.models.folderCopies, 1);
    // The title differs from that of a failed download, so the card keeps apart which of the two
    // went wrong.
    EXPECT_EQ(card->titleText().toStdString(), "Could not use the folder");
    EXPECT_EQ(card->headlineText().toStdString(), "That folder does not hold the model.");
    EXPECT_EQ(card->errorText().toStdString(),
        "Could not use the model folder: The folder /media/usb/empty holds no encoder.int8.onnx");

    fixture.models.folderHoldsModels = true;
    chosenFolder = "/media/usb/parakeet";
    click(card->folderButton());
    ASSERT_TRUE(downloadEnded());
    EXPECT_EQ(fixture.models.folderCopies, 2);
    EXPECT_TRUE(fixture.engine->isModelsReady.get());
    EXPECT_EQ(view->flow().currentStep(), 5) << "it finished while its page was shown";
}

TEST_F(OnboardingViewTest, ThePopoversModelCardOpensTheModelPageWithTheFailureItKnows)
{
    fixture.microphonePermission->permission = platform::RecordPermission::granted;
    fixture.models.downloadFails = true;
    // The engine fails before any window exists, so the view has to pick up a failure it never saw
    // happen.
    QCoro::waitFor(fixture.engine->preInitializeAllModels());
    const int downloads = fixture.models.downloads;
    build();
    // The page is chosen between build() and open(), so the window first appears on the model
    // page.
    view->showModelPage();
    open();
    EXPECT_EQ(view->flow().currentStep(), 4);
    EXPECT_EQ(view->downloadCard()->state(), tessivar::ModelDownloadState::failed);
    EXPECT_EQ(view->downloadCard()->errorText().toStdString(), "Model download failed: the hub is unreachable");
    EXPECT_EQ(fixture.models.downloads, downloads) << "the page shows the failure; Retry downloads again";
    EXPECT_TRUE(view->previousButton()->isEnabled());

    fixture.models.downloadFails = false;
    click(view->downloadCard()->retryButton());
    // Waits for the engine first, because downloadEnded() would also be true if the flow had not
    // yet marked the retry as running.
    ASSERT_TRUE(ViewFixture::settleUntil([&] { return fixture.engine->isModelsReady.get(); }));
    ASSERT_TRUE(downloadEnded());
    EXPECT_EQ(view->flow().currentStep(), 5);
}

TEST_F(OnboardingViewTest, ModelsAlreadyLoadedStartNoDownloadAndThePageIsPassedBy)
{
    fixture.models.filesPresent = true;
    // The engine is ready before the view is built, so the flow starts as complete.
    QCoro::waitFor(fixture.engine->preInitializeAllModels());
    open();
    EXPECT_TRUE(view->flow().isModelDownloadComplete());
    EXPECT_FALSE(view->flow().isDownloadingModel());
    // The four presses go 0, 1, 2, 3, 5. Previous then goes back to 4, which shows the ready
    // state.
    next(4);
    EXPECT_EQ(view->flow().currentStep(), 5);
    click(view->previousButton());
    EXPECT_EQ(view->downloadCard()->state(), tessivar::ModelDownloadState::ready);
    EXPECT_EQ(fixture.models.downloads, 0);
    // Models that were there from the start are no news, so nothing is posted.
    EXPECT_TRUE(fixture.postedNotifications->posted.empty());
}

TEST_F(OnboardingViewTest, TellsOfTheModelOnlyWhenTheNotificationPageSaidYes)
{
    struct Case {
        const char* name;
        bool visitNotifications;
        platform::NotificationAuthorization authorization;
        std::optional<KeyCombination> bound;
        std::optional<std::string> body;
    };
    using enum platform::NotificationAuthorization;
    const KeyCombination held { "space",
        platform::modifiers({ platform::Modifier::control, platform::Modifier::alt }) };
    // A notification needs both the visit and the permission: the first row is authorized but
    // never reaches the page, the last reaches it but is denied. With no combination bound yet the
    // text falls back to Alt + Space.
    const std::vector<Case> cases {
        { "never on the page", false, authorized, std::nullopt, std::nullopt },
        { "allowed, before binding", true, authorized, std::nullopt, "Try transcribing with Alt + Space" },
        { "allowed, the keys held", true, authorized, held, "Try transcribing with Ctrl + Alt + Space" },
        { "refused", true, denied, std::nullopt, std::nullopt },
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        fixture.postedNotifications->status = testCase.authorization;
        fixture.postedNotifications->posted.clear();
        fixture.models.filesPresent = false;
        // The download is held so that the notification page can be visited before the download
        // ends; the notice is decided by what has happened by then.
        fixture.models.holdDownloads = true;
        fixture.engine = fixture.makeEngine();
        bound = testCase.bound;
        open();
        if (testCase.visitNotifications)
            next(3);
        fixture.models.releasedDownloads.release();
        ASSERT_TRUE(downloadEnded());
        ViewFixture::settle();
        std::optional<std::string> body;
        // Looks only at the model's own notification and leaves body empty if there is none, which
        // is what the refusing cases expect.
        for (const auto& posted : fixture.postedNotifications->posted) {
            if (posted.identifier == "model-ready") {
                EXPECT_EQ(posted.title, "Model installed!");
                body = posted.body;
            }
        }
        EXPECT_EQ(body, testCase.body);
        // Dropped here because the next round replaces the engine and open() builds only when
        // there is no view.
        view.reset();
    }
}

TEST_F(OnboardingViewTest, TheLastPageNamesTheKeysTheUserWillPress)
{
    struct Case {
        const char* name;
        bool display;
        bool altSpaceHeldElsewhere;
        bool alreadyBound;
        const char* text;
    };
    // Alt + Space is named unless it is refused, and then Ctrl + Alt + Space, whether or not
    // binding has taken place. Without a display nothing can be asked, so the default is named.
    const std::vector<Case> cases {
        { "Alt+Space free, before binding", true, false, false, "Press Alt + Space to start dictating" },
        { "Alt+Space held, before binding", true, true, false, "Press Ctrl + Alt + Space to start dictating" },
        { "Alt+Space held, on a later run", true, true, true, "Press Ctrl + Alt + Space to start dictating" },
        { "bound to Alt+Space", true, false, true, "Press Alt + Space to start dictating" },
        { "no display", false, false, false, "Press Alt + Space to start dictating" },
    };
    fixture.models.filesPresent = true;
    const KeyCombination altSpace { "space", platform::modifiers({ platform::Modifier::alt }) };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        auto shortcut = std::make_shared<testing_support::FakeGlobalShortcut>();
        if (testCase.altSpaceHeldElsewhere)
            shortcut->refused.push_back(altSpace);
        // A null shortcut stands for a session without a display.
        tessivar::GlobalShortcutsManager manager(testCase.display ? shortcut : nullptr, fixture.sounds, fixture.clock);
        if (testCase.alreadyBound)
            manager.initialize(notOwned<tessivar::DictationEngine>(*fixture.engine), notOwned(fixture.permissions));
        QCoro::waitFor(fixture.permissions.checkPermissions());
        // Built by hand because the combination comes from this round's manager instead of the
        // fixture's bound. The text is read without showing the window.
        view = std::make_unique<tessivar::OnboardingView>(
            fixture.permissions, *fixture.engine, *fixture.appState, [] {},
            tessivar::OnboardingView::Services {
                fixture.notifications, fixture.clock, [&] { return manager.dictationCombination(); } });
        EXPECT_EQ(view->completionCard()->shortcutText().toStdString(), testCase.text);
        EXPECT_EQ(shortcut->bound.has_value(), testCase.alreadyBound) << "asking binds nothing";
        // The view holds a callback that refers to the local manager, so it must go before the
        // manager does at the end of the round.
        view.reset();
    }
}

TEST_F(OnboardingViewTest, OpenTessivarFinishesThenRecordsCompletion)
{
    fixture.models.filesPresent = true;
    open();
    // The models must be ready first, or four presses would stop on the download page instead of
    // reaching the last one.
    ASSERT_TRUE(downloadEnded());
    next(4);
    ASSERT_EQ(view->flow().currentStep(), 5);
    EXPECT_TRUE(view->previousButton()->isVisible());
    EXPECT_FALSE(view->nextButton()->isVisible()) << "the last page's footer shows only Previous";
    click(view->completionCard()->openButton());
    // The optional tells two things apart: empty would mean the callback never ran, false means it
    // ran while the flag was still unset.
    EXPECT_EQ(completedWhileFlagWas, false) << "the shell's action runs before the flag is written";
    EXPECT_TRUE(fixture.appState->hasCompletedOnboarding.get());
    // Reads the stored defaults as well, so the flag is known to be saved and not just held in
    // memory.
    EXPECT_TRUE(fixture.defaults.booleanReading("hasCompletedOnboarding"));
    EXPECT_FALSE(view->isVisible()) << "the window closes";
}

TEST_F(OnboardingViewTest, MicrophoneRequestChecksTenTimesAndOffersTheButtonAgain)
{
    fixture.microphonePermission->permission = platform::RecordPermission::denied;
    open();
    next();
    auto* card = view->microphoneCard();
    click(card->requestButton());
    EXPECT_TRUE(card->isRequesting());
    EXPECT_FALSE(card->requestButton()->isEnabled());
    // Each check reads the permission on a worker, then sleeps again.
    int checks = 0;
    // The limit of 20 is twice the expected count, so a card that never gives up fails the test
    // instead of hanging it.
    while (card->isRequesting() && checks < 20) {
        // The next sleep is armed only after the worker has answered. Advancing earlier would move
        // the clock past no timer at all and the check would be miscounted.
        ASSERT_TRUE(
            ViewFixture::settleUntil([&] { return fixture.clock.pendingTimers() > 0 || !card->isRequesting(); }));
        if (!card->isRequesting())
            break;
        fixture.clock.advance(500ms);
        ++checks;
    }
    // Ten checks half a second apart, so the card gives up after 5 seconds of clock time.
    EXPECT_EQ(checks, 10);
    ASSERT_TRUE(ViewFixture::settleUntil([&] { return !card->isRequesting(); }));
    EXPECT_TRUE(card->requestButton()->isEnabled());
    EXPECT_FALSE(card->isGranted());
}

TEST_F(OnboardingViewTest, AccessibilityChecksEverySecondUntilTrustedOrLeft)
{
    fixture.accessibility.trusted = false;
    open();
    next(2);
    auto* card = view->accessibilityCard();
    EXPECT_TRUE(card->skipButton()->isVisible());
    click(card->requestButton());
    EXPECT_TRUE(card->isChecking());
    EXPECT_FALSE(card->skipButton()->isVisible()) << "the hint stands in its place";

    fixture.accessibility.trusted = true;
    // One interval is enough: the first check after the change sees the trust and ends both the
    // checking and the request.
    fixture.clock.advance(1s);
    ViewFixture::settle();
    EXPECT_TRUE(card->isGranted());
    EXPECT_FALSE(card->isChecking());
    EXPECT_FALSE(card->isRequesting());
    EXPECT_TRUE(card->grantedLabel()->isVisible());

    // Never trusted: the checks end after 30 s, and leaving the page ends them at once.
    fixture.accessibility.trusted = false;
    // Reads the withdrawn trust into the permissions, so that the card leaves its granted state
    // and offers the request again.
    QCoro::waitFor(fixture.permissions.checkAccessibilityPermissionOnly());
    ViewFixture::settle();
    click(card->requestButton());
    // A single jump covers the whole limit, and the skip button returns once the checks have
    // ended.
    fixture.clock.advance(30s);
    EXPECT_FALSE(card->isChecking());
    EXPECT_TRUE(card->skipButton()->isVisible());
    click(card->requestButton());
    EXPECT_TRUE(card->isChecking());
    // Leaving the page must end the request as well as the checks, with no time passing on the
    // clock.
    click(view->previousButton());
    EXPECT_FALSE(card->isChecking());
    EXPECT_FALSE(card->isRequesting());
}

TEST_F(OnboardingViewTest, RefusedNotificationsAreAskedFifteenTimesThenLeftOff)
{
    fixture.postedNotifications->status = platform::NotificationAuthorization::notDetermined;
    fixture.postedNotifications->grantsOnRequest = false;
    open();
    next(3);
    auto* card = view->notificationCard();
    click(card->requestButton());
    EXPECT_TRUE(card->hintBanner()->isVisible());
    // Advances second by second and settles each time, so that each answer is handled before the
    // next check falls due.
    for (int check = 0; check < 15; ++check) {
        fixture.clock.advance(1s);
        ViewFixture::settle();
    }
    EXPECT_FALSE(card->isRequesting());
    EXPECT_FALSE(card->hintBanner()->isVisible());
    EXPECT_FALSE(view->flow().notificationPermissionGranted);

    // Stands for a permission granted elsewhere after the card gave up. Nothing is polling any
    // more, so leaving the page and returning is what makes the card read it again.
    fixture.postedNotifications->status = platform::NotificationAuthorization::authorized;
    click(view->previousButton());
    next();
    ASSERT_TRUE(ViewFixture::settleUntil([&] { return card->isGranted(); })) << "read again on coming on screen";
    EXPECT_TRUE(view->flow().notificationPermissionGranted);
}

} // namespace
