// A desktop without a Secret Service: the login that cannot keep its key says
// so, and the rewrite delivers the raw text with its notice.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>

#include <QCoroTask>
#include <atomic>
#include <future>

#include <gtest/gtest.h>

#include "Platform/Desktop/DesktopError.h"
#include "Platform/Desktop/SecretServiceKeychain.h"
#include "Platform/Desktop/SecureRandom.h"
#include "Support/DesktopSession.h"
#include "Support/LoopbackChatServer.h"
#include "Support/PersonasEngineRig.h"
#include "Support/ScopedEnvironment.h"
#include "Support/TestBrowser.h"
#include "TessivarCore/Rewriting/Keychain/KeychainService.h"
#include "TessivarCore/Rewriting/OpenRouter/OpenRouterEndpoint.h"
#include "TessivarCore/Rewriting/OpenRouter/OpenRouterModelCache.h"
#include "TessivarCore/Rewriting/OpenRouter/OpenRouterNetworkService.h"
#include "TessivarCore/Rewriting/OpenRouter/OpenRouterOAuthManager.h"
#include "TessivarCore/Rewriting/OpenRouter/OpenRouterProvider.h"

namespace {

// Takes every call to the keyring's name and never answers, like a keyring
// waiting on a password prompt that nobody sees.
class SilentKeyring final : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    // Returning true tells Qt that the message is taken care of, so Qt sends no error reply of its
    // own. As nothing else replies either, the caller is left waiting.
    bool handleMessage(const QDBusMessage&, const QDBusConnection&) override
    {
        ++calls;
        return true;
    }
    // Atomic, so a test can read the count while a call is being handled on another thread.
    std::atomic<int> calls = 0;
};

// What a read from the keychain ends with, on a thread of its own.
std::future<std::string> readingFrom(platform::SecretServiceKeychain& keychain)
{
    // The async policy is needed: a deferred task would not run until get(), and isReady would
    // never turn true. On its own thread the blocking read also leaves the test's thread free to
    // run the event loop. The keychain is held by reference, so it has to outlive the future,
    // whose destructor waits for the read to end.
    return std::async(std::launch::async, [&keychain] {
        try {
            keychain.read("com.tessivar.Tessivar", "api-key-openrouter");
            return std::string("answered");
        } catch (const platform::DesktopError& error) {
            return std::string(error.what());
        }
    });
}

// Asks without waiting, so it can serve as the condition of spinUntil.
bool isReady(const std::future<std::string>& reading)
{
    return reading.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// Takes the Secret Service's name on the session bus for the length of a test, which is why it is
// skipped anywhere but on the test desktop: there the name does not belong to a user's real
// keyring.
class KeyringThatNeverAnswers : public testing::Test {
protected:
    void SetUp() override
    {
        if (!testing_support::onTestDesktop())
            GTEST_SKIP() << "runs on the test desktop only";
        // The object is registered before the name is claimed, so a call that finds the name finds
        // the object too. SubPath sends calls for the paths below the root to it as well.
        ASSERT_TRUE(bus.registerVirtualObject("/", &silent, QDBusConnection::SubPath));
        ASSERT_TRUE(bus.registerService("org.freedesktop.secrets"));
    }
    // Gives the name back, since the last test in this program needs a bus on which no keyring
    // answers.
    void TearDown() override
    {
        bus.unregisterService("org.freedesktop.secrets");
        bus.unregisterObject("/", QDBusConnection::UnregisterTree);
    }

    QDBusConnection bus = QDBusConnection::sessionBus();
    SilentKeyring silent;
};

TEST_F(KeyringThatNeverAnswers, GivesUpOnAKeyringThatNeverAnswers)
{
    platform::SecretServiceKeychain keychain(std::chrono::milliseconds(500));
    auto reading = readingFrom(keychain);
    // The 20 s are a ceiling for a hung call; with a limit of 500 ms the loop normally ends much
    // sooner.
    testing_support::spinUntil([&] { return isReady(reading); }, std::chrono::seconds(20));
    ASSERT_TRUE(isReady(reading)) << "the call hung";
    EXPECT_EQ(reading.get(), "The keyring did not answer in time");
    // Shows that the read reached the keyring and timed out there, and did not fail before making
    // a call.
    EXPECT_GT(silent.calls.load(), 0);
}

// The calls share one watchdog: a short limit that comes in while a longer
// one is being watched still ends its call on time.
TEST_F(KeyringThatNeverAnswers, AShortLimitEndsItsCallBeforeALongerOneThatCameFirst)
{
    platform::SecretServiceKeychain patient(std::chrono::seconds(4));
    platform::SecretServiceKeychain hasty(std::chrono::milliseconds(300));
    auto waiting = readingFrom(patient);
    // Waits until the first call has arrived, so the 4 s limit is already being watched when the
    // 300 ms one comes in.
    testing_support::spinUntil([&] { return silent.calls.load() > 0; }, std::chrono::seconds(20));
    auto hurrying = readingFrom(hasty);
    testing_support::spinUntil([&] { return isReady(hurrying); }, std::chrono::seconds(20));
    ASSERT_TRUE(isReady(hurrying)) << "the call hung";
    // Had the short limit been noticed only when the long one ran out, both reads would be
    // finished by now.
    EXPECT_FALSE(isReady(waiting)) << "the short limit waited for the long one";
    EXPECT_EQ(hurrying.get(), "The keyring did not answer in time");
    testing_support::spinUntil([&] { return isReady(waiting); }, std::chrono::seconds(20));
    EXPECT_EQ(waiting.get(), "The keyring did not answer in time");
}

TEST(RewritingWithoutKeyring, SaysTheKeyringIsUnavailableAndDeliversTheRawText)
{
    if (!testing_support::onTestDesktop())
        GTEST_SKIP() << "runs on the test desktop only";
    testing_support::LoopbackChatServer service;
    testing_support::ScopedEnvironment environment;
    // Set before the network services are built, so the login and the rewrite talk to the loopback
    // server and not to the public service.
    environment.set(tessivar::OpenRouterEndpoint::environmentVariable, service.origin());
    auto secretService = std::make_shared<platform::SecretServiceKeychain>();
    // Confirms the premise of the test: the read must fail because there is no keyring, which is a
    // different kind of error from one that does not answer in time.
    try {
        secretService->read("com.tessivar.Tessivar", "api-key-openrouter");
        ADD_FAILURE() << "a keyring answered";
    } catch (const platform::DesktopError& error) {
        EXPECT_EQ(error.kind(), platform::DesktopError::Kind::noKeyring);
    }
    tessivar::KeychainService keychain(secretService);
    testing_support::TestBrowser browser;
    tessivar::OpenRouterOAuthManager::Dependencies dependencies;
    dependencies.keychain = &keychain;
    dependencies.network = std::make_shared<tessivar::OpenRouterNetworkService>();
    dependencies.openBrowser = [&](const std::string& url) { return browser.open(url); };
    dependencies.randomBytes = platform::secureRandomBytes;
    tessivar::OpenRouterOAuthManager manager(dependencies);

    manager.startAuthentication();
    // The browser's part of the login comes first; the manager then still has to try to store the
    // key, so the test waits until isAuthenticating drops.
    browser.waitForPages();
    testing_support::spinUntil([&] { return !manager.isAuthenticating.get(); }, std::chrono::seconds(30));
    EXPECT_EQ(manager.authError.get(), "Could not store the API key: the keyring is unavailable.");
    EXPECT_FALSE(manager.isConnected.get());

    testing_support::PersonasEngineRig rig;
    rig.state.selectedAIProviderId = "openrouter";
    tessivar::OpenRouterModelCache catalogue(rig.defaults);
    const auto engine = rig.makeEngine(std::make_shared<tessivar::OpenRouterProvider>(
        keychain, catalogue, std::make_shared<tessivar::OpenRouterNetworkService>()));
    EXPECT_EQ(QCoro::waitFor(engine->processTranscription("raw words", tessivar::Persona::cleanup())), "raw words");
    // The notice is posted through the event loop, so it may arrive after processTranscription has
    // returned.
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
    ASSERT_EQ(rig.posted->posted.size(), 1u);
    EXPECT_EQ(rig.posted->posted[0].body, tessivar::OpenRouterProvider::keyringUnavailableReason);
    // Without a key the rewrite gives up before it sends anything, so the dictated words do not
    // leave the machine.
    EXPECT_TRUE(service.requestsTo("/api/v1/chat/completions").empty());
}

} // namespace
