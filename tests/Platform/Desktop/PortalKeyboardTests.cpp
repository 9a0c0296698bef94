// The remote keyboard of the desktop portal, keyboard only: through the real
// portal daemon in front of a scripted desktop (the grant asked for, the keys
// sent, a refusal, a grant taken back, a portal that restarts), and against a
// scripted portal of the newer interface that keeps a grant across starts with
// restore tokens that serve once.
#include "Platform/Desktop/PortalKeyInjector.h"
#include "Platform/Desktop/RemoteDesktopSession.h"
#include "Support/DesktopSession.h"
#include "Support/ScriptedPortal.h"
#include "Support/TemporaryDirectory.h"

#include <QCoroTask>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <fstream>

namespace {

using namespace testing_support;
using platform::KeyCombination;
using platform::Modifier;
using State = platform::RemoteDesktopSession::State;

const KeyCombination pasteChord { "v", platform::modifiers({ Modifier::control }) };
const QStringList pasteChordKeys { "keysym ffe3 1", "keysym 76 1", "keysym 76 0", "keysym ffe3 0" };

class RemoteKeyboard : public testing::Test {
protected:
    static ScriptedPortal::Role portalRole()
    {
        return portalDaemonPid() ? ScriptedPortal::Role::desktop : ScriptedPortal::Role::portal;
    }

    QStringList keysSent()
    {
        QStringList sent;
        for (const QString& call : desktop.calls())
            if (call.startsWith("keysym"))
                sent << call;
        return sent;
    }

    TemporaryDirectory folder;
    std::filesystem::path tokenFile = folder.path() / "Tessivar" / "remote-desktop-token";
    ScriptedPortal desktop { portalRole() };
    std::shared_ptr<platform::RemoteDesktopSession> session
        = std::make_shared<platform::RemoteDesktopSession>(tokenFile);
    platform::PortalKeyInjector keys { session };
    platform::PortalAccessibilityTrust trust { session };
};

class RemoteKeyboardThroughTheDaemon : public RemoteKeyboard {
protected:
    void SetUp() override
    {
        if (!portalDaemonPid())
            GTEST_SKIP() << "needs the test desktop with the portal daemon (test-desktop --portal daemon)";
    }
};

TEST_F(RemoteKeyboardThroughTheDaemon, PressesThePasteChordOnceTheUserAllowsIt)
{
    EXPECT_FALSE(trust.isProcessTrusted()) << "nothing asked yet";
    EXPECT_FALSE(keys.press(pasteChord));
    EXPECT_TRUE(QCoro::waitFor(trust.requestTrust()));
    EXPECT_TRUE(trust.isProcessTrusted());
    EXPECT_TRUE(desktop.saw("SelectDevices 1")) << "the keyboard alone";
    EXPECT_TRUE(keys.press(pasteChord));
    EXPECT_TRUE(spinUntil([&] { return keysSent() == pasteChordKeys; })) << keysSent().join(", ").toStdString();
    EXPECT_TRUE(keys.type("ж"));
    EXPECT_TRUE(spinUntil([&] { return keysSent().size() == 6 && keysSent().back() == "keysym 6d6 0"; }));
}

TEST_F(RemoteKeyboardThroughTheDaemon, ARefusalSendsNoKeyAndSaysWhatIsMissing)
{
    for (const auto& [method, response] : { std::pair { "SelectDevices", ScriptedPortal::cancelled },
             std::pair { "Start", ScriptedPortal::cancelled }, std::pair { "Start", ScriptedPortal::failed } }) {
        SCOPED_TRACE(std::string(method) + " " + std::to_string(response));
        desktop.setResponse(method, response);
        platform::RemoteDesktopSession refused(tokenFile);
        EXPECT_FALSE(QCoro::waitFor(refused.start(true)));
        EXPECT_EQ(refused.state(), State::refused);
        EXPECT_FALSE(refused.missing().empty());
        EXPECT_FALSE(refused.sendKeysym(0x76, true));
        desktop.setResponse(method, ScriptedPortal::granted);
    }
    EXPECT_TRUE(keysSent().isEmpty());
}

TEST_F(RemoteKeyboardThroughTheDaemon, IsAskedForAgainAfterThePortalRestarts)
{
    ASSERT_TRUE(QCoro::waitFor(trust.requestTrust()));
    ::kill(portalDaemonPid(), SIGTERM);
    EXPECT_TRUE(spinUntil([&] { return session->state() == State::lost; }));
    EXPECT_FALSE(keys.press(pasteChord)) << "no key goes to a portal that is gone";
    EXPECT_FALSE(session->missing().empty());
    StartedPrograms programs;
    programs.start("/usr/libexec/xdg-desktop-portal", {});
    ASSERT_TRUE(spinUntil([] { return platform::RemoteDesktopSession::isOffered(); }));
    // This portal keeps no grant across sessions: the user is asked again.
    EXPECT_TRUE(QCoro::waitFor(trust.requestTrust()));
    EXPECT_TRUE(keys.press(pasteChord));
    EXPECT_TRUE(spinUntil([&] { return keysSent().mid(keysSent().size() - pasteChordKeys.size()) == pasteChordKeys; }));
}

class RemoteKeyboardWithRestoreTokens : public RemoteKeyboard {
protected:
    void SetUp() override
    {
        if (!onTestDesktop() || portalDaemonPid())
            GTEST_SKIP() << "needs the test desktop with a scripted portal (test-desktop --portal scripted)";
    }
};

std::string fileText(const std::filesystem::path& file)
{
    std::ifstream stream(file);
    std::string text;
    std::getline(stream, text);
    return text;
}

TEST_F(RemoteKeyboardWithRestoreTokens, ResumesTheGrantWithoutAskingAndKeepsEachNewToken)
{
    ASSERT_TRUE(QCoro::waitFor(trust.requestTrust()));
    EXPECT_TRUE(desktop.saw("Start asked"));
    EXPECT_EQ(fileText(tokenFile), "token-1");
    struct stat status { };
    ASSERT_EQ(::stat(tokenFile.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600) << "readable by the user only";
    session.reset();

    // Each later start resumes with the token of the one before, and keeps the new one.
    for (const char* expected : { "token-2", "token-3" }) {
        SCOPED_TRACE(expected);
        desktop.setResponse("Start", ScriptedPortal::cancelled); // a dialog now would be refused
        auto later = std::make_shared<platform::RemoteDesktopSession>(tokenFile);
        platform::PortalAccessibilityTrust laterTrust(later);
        EXPECT_FALSE(laterTrust.isProcessTrusted()) << "resuming takes a moment";
        EXPECT_TRUE(spinUntil([&] { return laterTrust.isProcessTrusted(); }));
        EXPECT_EQ(fileText(tokenFile), expected);
        platform::PortalKeyInjector laterKeys(later);
        EXPECT_TRUE(laterKeys.press(pasteChord));
    }
    EXPECT_TRUE(desktop.saw("SelectDevices 1 persist 2 token token-2"));
}

// Behind the daemon and on the scripted portal alike.
class RemoteKeyboardOnEitherPortal : public RemoteKeyboard {
protected:
    void SetUp() override
    {
        if (!onTestDesktop() || !platform::RemoteDesktopSession::isOffered())
            GTEST_SKIP() << "needs the test desktop with a portal (test-desktop --portal daemon|scripted)";
    }
};

TEST_F(RemoteKeyboardOnEitherPortal, AGrantTakenBackSendsNoKeyAndSaysWhatIsMissing)
{
    ASSERT_TRUE(QCoro::waitFor(trust.requestTrust()));
    desktop.revoke();
    if (portalRole() == ScriptedPortal::Role::desktop) {
        // The portal daemon at hand passes the desktop's closing on to no one:
        // the keys go out and the desktop drops them, which is all it can tell.
        keys.press(pasteChord);
    } else {
        EXPECT_TRUE(spinUntil([&] { return session->state() == State::lost; }));
        EXPECT_FALSE(trust.isProcessTrusted());
        EXPECT_FALSE(keys.press(pasteChord)) << "a paste into a taken-back grant is never reported done";
        EXPECT_FALSE(session->missing().empty());
    }
    // The portal hands the desktop its callers' requests in turn: once a later
    // session has started there, any key sent before it has arrived.
    platform::RemoteDesktopSession later(folder.path() / "later-token");
    ASSERT_TRUE(QCoro::waitFor(later.start(true)));
    EXPECT_TRUE(keysSent().isEmpty()) << "no key reached the desktop";
}

} // namespace
