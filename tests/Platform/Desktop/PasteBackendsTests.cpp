// The paste through each desktop's back end into a real text field: the X
// server's (XTEST and the toolkit's clipboard), a wlroots compositor's (a
// virtual keyboard with a keymap of our own, and the clipboard control) and
// KWin's (the desktop portal's remote keyboard, and the clipboard control).
// The same dictation arrives whole and the user's clipboard comes back in every
// format; where the keys are ours to map, characters the layout lacks arrive too.
// Each test desktop runs the back ends its compositor serves.
#include "Platform/Desktop/DataControlPasteboard.h"
#include "Platform/Desktop/DesktopError.h"
#include "Platform/Desktop/DesktopLayout.h"
#include "Platform/Desktop/DesktopServices.h"
#include "Platform/Desktop/ForeignToplevelWorkspace.h"
#include "Platform/Desktop/PortalKeyInjector.h"
#include "Platform/Desktop/QtPasteboard.h"
#include "Platform/Desktop/VirtualKeyboardKeyInjector.h"
#include "Platform/Desktop/XTestKeyInjector.h"
#include "Support/DesktopSession.h"
#include "Support/LogRecorder.h"
#include "Support/ScopedEnvironment.h"
#include "Support/ScriptedPortal.h"
#include "Support/TemporaryDirectory.h"
#include "TessivarCore/Dictation/TextPaster.h"

#include <QCoroTask>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

namespace {

using namespace testing_support;

// Trusted exactly when the back end's keys can be pressed.
class InjectorTrust final : public platform::AccessibilityTrust {
public:
    explicit InjectorTrust(std::shared_ptr<platform::KeyInjector> keys)
        : m_keys(std::move(keys))
    {
    }
    // Asked of the injector on each call, so the answer follows a grant that comes or goes after
    // construction.
    bool isProcessTrusted() override { return m_keys->canInjectKeys(); }

private:
    std::shared_ptr<platform::KeyInjector> m_keys;
};

bool compositorIs(const char* name)
{
    // Null when the variable is unset, and a std::string must not be built from null, so the
    // pointer is tested first and the answer is then false.
    const char* compositor = std::getenv("TEST_DESKTOP_COMPOSITOR");
    return compositor && std::string(compositor) == name;
}

// The desktop's remote keyboard, granted for the test.
std::shared_ptr<platform::KeyInjector> portalKeyboard()
{
    // Static, so the folder lasts as long as the process and each call gives its session the same
    // token path.
    static const TemporaryDirectory folder;
    auto session = std::make_shared<platform::RemoteDesktopSession>(folder.path() / "token");
    // Runs the event loop until the portal has answered, so the injector below gets a session
    // whose start is finished.
    QCoro::waitFor(session->start(true));
    return std::make_shared<platform::PortalKeyInjector>(session, std::make_shared<platform::DesktopLayout>());
}

// One row of the parameter table. The pasteboard and keyboard are functions rather than objects
// because the table is built before main runs: nothing may connect to a display until SetUp has
// passed its skip checks.
struct BackEnd {
    const char* name;
    const char* toolkitPlatform; // where the text field's window opens
    std::function<bool()> served;
    std::function<std::unique_ptr<platform::Pasteboard>()> pasteboard;
    std::function<std::shared_ptr<platform::KeyInjector>()> keys;
    bool mapsItsOwnKeys; // a keymap of ours, or the desktop's layout alone
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it a
// failure would show the struct's raw bytes.
void PrintTo(const BackEnd& backEnd, std::ostream* stream)
{
    *stream << backEnd.name;
}

// The order matters: the KWinPortal suite at the end of the file takes its row by index 2.
const BackEnd backEnds[] {
    { "x11", "xcb", [] { return true; }, [] { return std::make_unique<platform::QtPasteboard>(); },
        [] { return std::make_shared<platform::XTestKeyInjector>(); }, true },
    { "wlroots", "wayland", [] { return compositorIs("sway"); },
        [] { return std::make_unique<platform::DataControlPasteboard>(); },
        [] { return std::make_shared<platform::VirtualKeyboardKeyInjector>(); }, true },
    { "kwin", "wayland", [] { return compositorIs("kwin"); },
        [] { return std::make_unique<platform::DataControlPasteboard>(); }, portalKeyboard, false },
};

class PasteThroughEachBackEnd : public testing::TestWithParam<BackEnd> {
protected:
    // A skip here, or a fatal failure in openTextField, keeps GoogleTest from running the test
    // body, so the bodies use the pointers set below without testing them.
    void SetUp() override
    {
        if (!onTestDesktop() || !std::getenv("WAYLAND_DISPLAY"))
            GTEST_SKIP() << "needs the test desktop with a compositor (test-desktop --compositor sway|kwin)";
        if (!GetParam().served())
            GTEST_SKIP() << "this test desktop's compositor serves another back end";
        pasteboard = GetParam().pasteboard();
        keys = GetParam().keys();
        trust = std::make_unique<InjectorTrust>(keys);
        openTextField();
    }

    void openTextField()
    {
        QProcess& window = programs.start(
            QCoreApplication::applicationDirPath() + "/text-field-window", { "-platform", GetParam().toolkitPlatform });
        field = &window;
        // The comma reads the new output first and then yields the flag, so every pass of the wait
        // looks at fresh output.
        ASSERT_TRUE(spinUntil([&] { return readField(), ready; })) << "the text field opened";
        // The X window is given the focus explicitly. The search waits for a visible window of
        // that name and prints one id per line, of which the first is taken.
        if (std::string(GetParam().name) == "x11") {
            const auto found = run("xdotool", { "search", "--sync", "--onlyvisible", "--name", "Tessivar test field" });
            focusWindow(found.output.substr(0, found.output.find('\n')));
        }
    }

    // Output is gathered over all calls because a read can end in the middle of a line or of a
    // UTF-8 character. Only the last report counts, and only once its newline is there; until then
    // fieldText keeps its earlier value.
    void readField()
    {
        output += field->readAllStandardOutput().toStdString();
        ready = output.find("ready\n") != std::string::npos;
        const size_t last = output.rfind("text:");
        // The 5 is the length of "text:". In "ready\ntext:ab\n" the report starts at 6 and its
        // newline is at 13, so 13 - 6 - 5 = 2 bytes are taken from 11, which is "ab".
        if (last != std::string::npos && output.find('\n', last) != std::string::npos)
            fieldText = output.substr(last + 5, output.find('\n', last) - last - 5);
    }

    bool fieldShows(const std::string& text)
    {
        return spinUntil([&] { return readField(), fieldText == text; });
    }

    static platform::PasteboardContents userClipboard()
    {
        // The length is given because the third byte is zero: built from the bare literal, the
        // string would end after two bytes and the test would lose its binary case.
        return { { { "text/plain", "copied before" }, { "text/html", "<b>copied before</b>" },
            { "application/x-tessivar-test", std::string("\x01\x02\x00\x03", 4) } } };
    }

    // Members are destroyed from last to first, so the keyboard and pasteboard go before the
    // started programs, and the log is there until the end.
    LogRecorder log;
    StartedPrograms programs;
    // Points at the process that programs started; it is not owned here.
    QProcess* field = nullptr;
    std::string output;
    std::string fieldText;
    bool ready = false;
    std::unique_ptr<platform::Pasteboard> pasteboard;
    std::shared_ptr<platform::KeyInjector> keys;
    std::unique_ptr<InjectorTrust> trust;
};

TEST_P(PasteThroughEachBackEnd, InsertsTheDictationAndGivesTheClipboardBack)
{
    const std::string dictated = "Grüße — привет, 東京 ✓";
    // Filled before the paste, so that the paster finds something to save and give back.
    pasteboard->write(platform::Selection::clipboard, userClipboard());
    tessivar::TextPaster paster(*pasteboard, keys, *trust, tessivar::QtClock::shared());
    QCoro::waitFor(paster.pasteText(dictated));
    EXPECT_TRUE(log.contains("[TextPaster] Paste simulation: SUCCESS"));
    EXPECT_TRUE(fieldShows(dictated)) << "the field shows: " << fieldText;
    // The restore may come after the paste task has finished, so it is waited for before the
    // contents are compared.
    EXPECT_TRUE(spinUntil([&] { return log.contains("[TextPaster] Clipboard restored"); }));
    EXPECT_EQ(pasteboard->contents(platform::Selection::clipboard), userClipboard()) << "every format comes back";
}

// With a keymap of ours every character arrives; through the desktop's layout,
// text with a character it lacks is typed not at all, and never reported typed.
TEST_P(PasteThroughEachBackEnd, TypesCharactersThatTheLayoutLacksOrNoneOfTheText)
{
    const std::string typed = "ж ∑ 😀 é";
    if (GetParam().mapsItsOwnKeys) {
        EXPECT_TRUE(keys->type(typed));
        EXPECT_TRUE(fieldShows(typed)) << "the field shows: " << fieldText;
        return;
    }
    EXPECT_FALSE(keys->type(typed));
    // That nothing arrived cannot be waited for. A second text is typed instead and must be the
    // field's whole content: any key that slipped out of the refused text would stand before it.
    EXPECT_TRUE(keys->type("ok, Ok!"));
    EXPECT_TRUE(fieldShows("ok, Ok!")) << "nothing of the refused text arrived; the field shows: " << fieldText;
}

// KDE's portal behind the real portal daemon: the grant goes with a daemon
// that ends, and nothing is pasted until the user allows it again.
class KWinPortal : public PasteThroughEachBackEnd { };

TEST_P(KWinPortal, PastesNothingOnceThePortalRestartsAndAgainOnceAllowed)
{
    TemporaryDirectory folder;
    // A session of the test's own, because the fixture holds its keyboard only as a KeyInjector
    // and offers no session state to watch. The trust and the injector below share it, so both see
    // the same loss and the same new grant.
    auto session = std::make_shared<platform::RemoteDesktopSession>(folder.path() / "token");
    platform::PortalAccessibilityTrust portalTrust(session);
    tessivar::TextPaster paster(
        *pasteboard, std::make_shared<platform::PortalKeyInjector>(session), portalTrust, tessivar::QtClock::shared());
    ASSERT_TRUE(QCoro::waitFor(portalTrust.requestTrust()));
    ::kill(portalDaemonPid(), SIGTERM);
    // The news of the daemon's end comes through the event loop, so the paste must wait until the
    // session has noticed it.
    ASSERT_TRUE(spinUntil([&] { return session->state() == platform::RemoteDesktopSession::State::lost; }));
    EXPECT_FALSE(session->missing().empty()) << "the popover says what is missing";
    QCoro::waitFor(paster.pasteText("never typed"));
    EXPECT_TRUE(log.contains("[TextPaster] Accessibility permission: NOT GRANTED"));
    // Matches the start of the result line whatever the result, so the paster did not even try the
    // keys.
    EXPECT_FALSE(log.contains("[TextPaster] Paste simulation"));

    programs.start("/usr/libexec/xdg-desktop-portal", {});
    // A started process needs a moment before it offers its interface on the bus.
    ASSERT_TRUE(spinUntil([] { return platform::RemoteDesktopSession::isOffered(); }));
    // The same session, trust and paster go on being used, so this covers recovery from the lost
    // state and not just a fresh start.
    ASSERT_TRUE(QCoro::waitFor(portalTrust.requestTrust()));
    const std::string dictated = "Grüße — привет";
    QCoro::waitFor(paster.pasteText(dictated));
    // The whole field is compared, so this would also fail if the earlier text had arrived.
    EXPECT_TRUE(fieldShows(dictated)) << "the field shows: " << fieldText;
}

// What each compositor offers decides the session's services: KWin's keyboard
// for programs is the portal's, asked for by the accessibility request, and it
// tells its window list to its own shell alone.
TEST(WaylandSession, TakesTheKeyboardAndClipboardTheCompositorOffers)
{
    if (!onTestDesktop() || !std::getenv("WAYLAND_DISPLAY"))
        GTEST_SKIP() << "needs the test desktop with a compositor (test-desktop --compositor sway|kwin)";
    ScopedEnvironment environment;
    environment.set("XDG_SESSION_TYPE", "wayland");
    const bool kwin = compositorIs("kwin");
    const auto keys = platform::makeDesktopKeyInjector();
    // Exactly one of these two casts may succeed on either compositor.
    EXPECT_EQ(bool(std::dynamic_pointer_cast<platform::PortalKeyInjector>(keys)), kwin);
    EXPECT_EQ(bool(std::dynamic_pointer_cast<platform::VirtualKeyboardKeyInjector>(keys)), !kwin);
    EXPECT_TRUE(dynamic_cast<platform::DataControlPasteboard*>(&platform::desktopPasteboard()));
    auto& trust = platform::desktopAccessibilityTrust();
    // On KWin trust begins false and turns true through the request. The injector was made by a
    // separate call before that, so its keys working afterwards shows that both use one grant.
    // Elsewhere trust must hold without a request.
    if (kwin) {
        EXPECT_FALSE(trust.isProcessTrusted()) << "nothing asked yet";
        EXPECT_TRUE(QCoro::waitFor(trust.requestTrust()));
        EXPECT_TRUE(keys->canInjectKeys());
    }
    EXPECT_TRUE(trust.isProcessTrusted());
    if (kwin)
        EXPECT_THROW(platform::makeDesktopWorkspace(), platform::DesktopError);
    else
        EXPECT_TRUE(std::dynamic_pointer_cast<platform::ForeignToplevelWorkspace>(platform::makeDesktopWorkspace()));
}

// A terminal on a wlroots compositor whose program keeps the first bytes typed
// into it, with the terminal raw: the paste arrives whatever the keys after it.
class WaylandDesktop : public testing::Test {
protected:
    void SetUp() override
    {
        if (!onTestDesktop() || !compositorIs("sway"))
            GTEST_SKIP() << "needs the test desktop with a wlroots compositor (test-desktop --compositor sway)";
        environment.set("XDG_SESSION_TYPE", "wayland");
    }

    // Raw mode hands bytes on without waiting for Enter, which a paste with no newline needs. head
    // ends after the given number of bytes, so whatever the keys send later is not in the file.
    // The single quotes keep a path with spaces in one piece.
    void startTerminal(size_t bytes)
    {
        const QString script
            = QString("stty raw -echo; head -c %1 > '%2'").arg(bytes).arg(QString::fromStdString(received.string()));
        programs.start("foot", { "sh", "-c", script });
    }

    // Opens the file anew on each pass, as it may not exist yet. If the wait runs out, what did
    // arrive is returned, so the caller's comparison shows the partial text.
    std::string receivedText(size_t bytes)
    {
        std::string content;
        spinUntil([&] {
            std::ifstream stream(received, std::ios::binary);
            content.assign(std::istreambuf_iterator<char>(stream), {});
            return content.size() >= bytes;
        });
        return content;
    }

    ScopedEnvironment environment;
    TemporaryDirectory folder;
    // Initialised from folder, which therefore has to be declared above it.
    std::filesystem::path received = folder.path() / "received.txt";
    StartedPrograms programs;
    LogRecorder log;
};

TEST_F(WaylandDesktop, NamesTheFrontApplicationByItsDesktopEntryAndFollowsActivations)
{
    platform::ForeignToplevelWorkspace workspace;
    // The name "Foot" expected below comes from a desktop entry, so the entries must be read
    // before the terminal is looked up.
    workspace.desktopEntries().waitUntilRead();
    int activations = 0;
    workspace.setActivationHandler([&] { ++activations; });
    // No key is typed in this test, so head goes on waiting for its one byte and the terminal
    // stays open to the end.
    startTerminal(1);
    ASSERT_TRUE(spinUntil([&] { return workspace.frontmostApplication().has_value(); }));
    EXPECT_EQ(workspace.frontmostApplication()->bundleIdentifier, "foot");
    EXPECT_EQ(workspace.frontmostApplication()->localizedName, "Foot");
    EXPECT_GE(activations, 1);
    programs.start(QCoreApplication::applicationDirPath() + "/text-field-window", { "-platform", "wayland" });
    EXPECT_TRUE(spinUntil([&] { return workspace.frontmostApplication()->bundleIdentifier != "foot"; }));
    EXPECT_GE(activations, 2);
    std::vector<std::string> running;
    for (const auto& application : workspace.runningApplications())
        running.push_back(application.bundleIdentifier);
    // The terminal has lost the front but still counts as running, next to the text field's
    // window.
    EXPECT_EQ(running.size(), 2u);
    EXPECT_NE(std::find(running.begin(), running.end(), "foot"), running.end());
}

TEST_F(WaylandDesktop, PastesIntoATerminalWithItsOwnChordThroughTheSessionsServices)
{
    const std::string dictated = "Grüße — привет, 東京 ✓";
    // The size is in bytes, not characters: this text has 20 characters and 36 bytes in UTF-8.
    // Counting characters would end head in the middle of the paste.
    startTerminal(dictated.size());
    platform::ForeignToplevelWorkspace workspace;
    // Keys go to whichever window has the focus, so the paste waits until the terminal is in
    // front.
    ASSERT_TRUE(spinUntil([&] { return workspace.frontmostApplicationId() == "foot"; }));
    auto keys = platform::makeDesktopKeyInjector();
    EXPECT_EQ(keys->focusedWindowClass(), "foot");
    tessivar::TextPaster paster(
        platform::desktopPasteboard(), keys, platform::desktopAccessibilityTrust(), tessivar::QtClock::shared());
    QCoro::waitFor(paster.pasteText(dictated));
    EXPECT_TRUE(log.contains("[TextPaster] Paste simulation: SUCCESS"));
    EXPECT_EQ(receivedText(dictated.size()), dictated);
}

// Names each case after its back end, which gives test names ending in "/kwin" instead of an
// index. GoogleTest wants these names unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(BackEnds, PasteThroughEachBackEnd, testing::ValuesIn(backEnds),
    [](const auto& instance) { return std::string(instance.param.name); });
// Tests of the base fixture are not repeated for the derived one, so this suite runs the restart
// test alone, with the KWin row. On other compositors the inherited SetUp skips it.
INSTANTIATE_TEST_SUITE_P(BackEnds, KWinPortal, testing::Values(backEnds[2]),
    [](const auto& instance) { return std::string(instance.param.name); });

} // namespace
