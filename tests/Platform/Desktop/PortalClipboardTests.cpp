// The desktop portal's clipboard on the keyboard's grant, against a scripted
// portal of the newer interface that reads every format the moment it is
// offered, as a clipboard manager does: a whole paste hands the desktop the
// dictation, then the user's clipboard back in every format; what another
// program copied is read through the portal.
#include "Platform/Desktop/PortalKeyInjector.h"
#include "Platform/Desktop/PortalPasteboard.h"
#include "Support/DesktopFakes.h"
#include "Support/DesktopSession.h"
#include "Support/LogRecorder.h"
#include "Support/ScriptedPortal.h"
#include "Support/TemporaryDirectory.h"
#include "TessivarCore/Dictation/TextPaster.h"

#include <QCoroTask>
#include <QDBusMetaType>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace testing_support;

class PortalClipboard : public testing::Test {
protected:
    void SetUp() override
    {
        if (!onTestDesktop() || portalDaemonPid() || !platform::PortalPasteboard::isOffered())
            GTEST_SKIP() << "needs the test desktop with a scripted portal (test-desktop --portal scripted)";
        ASSERT_TRUE(QCoro::waitFor(trust.requestTrust()));
        ASSERT_TRUE(session->clipboardEnabled()) << "the clipboard shares the keyboard's grant";
    }

    // Another program copies, through the desktop.
    void copyElsewhere(const platform::PasteboardContents& contents)
    {
        qDBusRegisterMetaType<QMap<QString, QByteArray>>();
        QMap<QString, QByteArray> items;
        for (const auto& [type, bytes] : contents.items)
            items.insert(QString::fromStdString(type), QByteArray::fromStdString(bytes));
        desktop.call("CopyElsewhere", { QVariant::fromValue(items) });
    }

    static platform::PasteboardContents userClipboard()
    {
        return { { { "text/plain", "copied before" }, { "text/html", "<b>copied before</b>" },
            { "application/x-tessivar-test", std::string("\x01\x02\x00\x03", 4) } } };
    }

    LogRecorder log;
    TemporaryDirectory folder;
    ScriptedPortal desktop { ScriptedPortal::Role::portal };
    std::shared_ptr<platform::RemoteDesktopSession> session
        = std::make_shared<platform::RemoteDesktopSession>(folder.path() / "token");
    platform::PortalAccessibilityTrust trust { session };
    std::shared_ptr<platform::PortalKeyInjector> keys = std::make_shared<platform::PortalKeyInjector>(session);
    platform::PortalPasteboard pasteboard { session, std::make_unique<FakePasteboard>() };
};

// The formats in an order of their own: the desktop names them in any.
platform::PasteboardContents sorted(platform::PasteboardContents contents)
{
    std::sort(contents.items.begin(), contents.items.end());
    return contents;
}

TEST_F(PortalClipboard, ReadsWhatAnotherProgramCopied)
{
    copyElsewhere(userClipboard());
    EXPECT_TRUE(spinUntil(
        [&] { return sorted(pasteboard.contents(platform::Selection::clipboard)) == sorted(userClipboard()); }));
}

TEST_F(PortalClipboard, HandsTheDesktopTheDictationThenTheUsersClipboardInEveryFormat)
{
    copyElsewhere(userClipboard());
    spinUntil([&] { return pasteboard.text(platform::Selection::clipboard) == "copied before"; });
    const std::string dictated = "Grüße — привет";
    tessivar::TextPaster paster(pasteboard, keys, trust, tessivar::QtClock::shared());
    QCoro::waitFor(paster.pasteText(dictated));
    EXPECT_TRUE(log.contains("[TextPaster] Clipboard verification: SUCCESS"));
    EXPECT_TRUE(log.contains("[TextPaster] Paste simulation: SUCCESS"));
    EXPECT_TRUE(desktop.saw("keysym 76 1")) << "the paste chord";
    EXPECT_TRUE(spinUntil([&] { return log.contains("[TextPaster] Clipboard restored"); }));
    for (const auto& [type, bytes] : userClipboard().items) {
        SCOPED_TRACE(type);
        EXPECT_TRUE(spinUntil([&, &bytes = bytes, &type = type] {
            return desktop.received(QString::fromStdString(type)).toStdString() == bytes;
        }));
    }
    EXPECT_TRUE(desktop.saw("SetSelection text/plain;charset=utf-8,text/plain")) << "the dictation went first";
}

} // namespace
