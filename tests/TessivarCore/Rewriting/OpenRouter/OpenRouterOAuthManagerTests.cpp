#include "TessivarCore/Rewriting/OpenRouter/OpenRouterOAuthManager.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include "Support/AwaitTask.h"
#include "Support/DesktopSession.h"
#include "Support/FakeKeychain.h"
#include "Support/LogRecorder.h"
#include "Support/LoopbackChatServer.h"
#include "Support/ScopedEnvironment.h"
#include "Support/TestBrowser.h"
#include "TessivarCore/Rewriting/Keychain/KeychainService.h"
#include "TessivarCore/Rewriting/OpenRouter/OpenRouterEndpoint.h"
#include "TessivarCore/Rewriting/OpenRouter/OpenRouterNetworkService.h"

namespace {

using tessivar::OpenRouterOAuthManager;
using testing_support::FakeKeychain;
using testing_support::spinUntil;

// Service and account name of the stored key. Tests both seed and look up the key under this pair,
// so it has to match what the manager uses, or a seeded key would not count as connected.
const std::pair<std::string, std::string> keyItem { "com.tessivar.Tessivar", "api-key-openrouter" };

// Members are built in the order they are declared: platformKeychain has to come before keychain,
// which is constructed from it.
class OpenRouterOAuthManagerTest : public testing::Test {
protected:
    OpenRouterOAuthManagerTest()
    {
        environment.set(tessivar::OpenRouterEndpoint::environmentVariable, service.origin());
    }

    // The manager gets a raw pointer to the keychain and lambdas that capture this, so it must not
    // outlive the fixture or the KeychainService it was made with. A test that replaces keychain
    // has to do so before calling this.
    std::unique_ptr<OpenRouterOAuthManager> makeManager()
    {
        OpenRouterOAuthManager::Dependencies dependencies;
        dependencies.keychain = keychain.get();
        dependencies.network = std::make_shared<tessivar::OpenRouterNetworkService>();
        dependencies.openBrowser = [this](const std::string& url) { return browser.open(url); };
        // Calls through to the member each time, so a test that assigns another randomBytes
        // changes the source even for a manager that already exists.
        dependencies.randomBytes = [this](std::size_t count) { return randomBytes(count); };
        // Port 0 conventionally asks the system for a free port, so no fixed port has to be free
        // on the test machine. The number is not known beforehand, and the tests check just the
        // start of the callback address.
        dependencies.callbackPort = 0;
        return std::make_unique<OpenRouterOAuthManager>(std::move(dependencies));
    }

    // Runs a whole login and waits until it has ended.
    void logIn(OpenRouterOAuthManager& manager)
    {
        manager.startAuthentication();
        browser.waitForPages();
        // The flag drops on success and on failure alike, so callers have to check the outcome
        // themselves.
        spinUntil([&] { return !manager.isAuthenticating.get(); }, std::chrono::seconds(10));
    }

    // Reads the fake directly and not through KeychainService, so it shows what is really stored
    // even while the keyring is set to refuse or to be unavailable.
    std::optional<std::string> storedKey() const
    {
        const auto items = platformKeychain->items();
        const auto found = items.find(keyItem);
        return found == items.end() ? std::nullopt : std::optional(found->second);
    }

    testing_support::LoopbackChatServer service;
    testing_support::ScopedEnvironment environment;
    std::shared_ptr<FakeKeychain> platformKeychain = std::make_shared<FakeKeychain>();
    std::unique_ptr<tessivar::KeychainService> keychain = std::make_unique<tessivar::KeychainService>(platformKeychain);
    testing_support::TestBrowser browser;
    // Fixed bytes make the login repeatable. The result is optional because a source may fail,
    // which one of the failure cases plays through.
    std::function<std::optional<std::string>(std::size_t)> randomBytes
        = [](std::size_t count) { return std::optional(std::string(count, '\x5a')); };
    testing_support::LogRecorder log;
};

TEST(OpenRouterOAuthCodes, MakeTheVerifierAndItsS256Challenge)
{
    // RFC 7636, appendix B.
    EXPECT_EQ(OpenRouterOAuthManager::codeChallenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
        "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    // These 32 octets are 256 bits; at 6 bits a character, unpadded, that makes the 43 characters
    // expected below.
    const unsigned char rfcOctets[] = { 116, 24, 223, 180, 151, 153, 224, 37, 79, 250, 96, 125, 216, 173, 187, 186, 22,
        212, 37, 77, 105, 214, 191, 240, 91, 88, 5, 88, 83, 132, 141, 121 };
    const std::string rfcBytes(std::begin(rfcOctets), std::end(rfcOctets));
    EXPECT_EQ(OpenRouterOAuthManager::makeCodeVerifier([&](std::size_t) { return rfcBytes; }),
        "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk");
    // The byte 0xFB is chosen for its bits: three of them split into the values 62, 63, 47 and 59,
    // which base64url writes as "-_v7". Ordinary base64 would give "+/v7", and the alphabet check
    // below would fail.
    const auto verifier = OpenRouterOAuthManager::makeCodeVerifier(
        [](std::size_t count) { return std::optional(std::string(count, '\xfb')); });
    ASSERT_TRUE(verifier);
    EXPECT_EQ(verifier->size(), 43u);
    EXPECT_EQ(verifier->find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
        std::string::npos);
    // No verifier comes out when the source fails, nor when it returns fewer bytes than it was
    // asked for, such as the five of "short".
    EXPECT_FALSE(OpenRouterOAuthManager::makeCodeVerifier([](std::size_t) { return std::nullopt; }));
    EXPECT_FALSE(OpenRouterOAuthManager::makeCodeVerifier([](std::size_t) { return std::string("short"); }));
}

TEST_F(OpenRouterOAuthManagerTest, AsksForTheLoginWithExactlyTheThreeItems)
{
    // The function is static and takes its host from the environment variable, which is why this
    // test needs the fixture though it makes no manager.
    const auto url = OpenRouterOAuthManager::authorizationURL("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM", 3000);
    ASSERT_TRUE(url);
    const QUrl parsed(QString::fromStdString(*url));
    EXPECT_EQ(parsed.toString(QUrl::RemoveQuery).toStdString(), service.origin() + "/auth");
    // The items are compared by position, so their order is fixed too. Full decoding undoes the
    // percent-encoding of the address nested in callback_url.
    const auto items = QUrlQuery(parsed).queryItems(QUrl::FullyDecoded);
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0], qMakePair(QString("callback_url"), QString("http://localhost:3000/callback")));
    EXPECT_EQ(items[1], qMakePair(QString("code_challenge"), QString("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM")));
    EXPECT_EQ(items[2], qMakePair(QString("code_challenge_method"), QString("S256")));

    // A plain http address on a host other than this machine yields no URL at all.
    environment.set(tessivar::OpenRouterEndpoint::environmentVariable, "http://openrouter.example");
    EXPECT_FALSE(OpenRouterOAuthManager::authorizationURL("x", 3000));
}

TEST_F(OpenRouterOAuthManagerTest, ConnectsOnceTheServiceHasCheckedTheVerifier)
{
    auto manager = makeManager();
    // The spy has to be attached before the login starts, since it counts just the signals sent
    // after its creation.
    QSignalSpy completed(manager.get(), &OpenRouterOAuthManager::openRouterAuthenticationCompleted);
    EXPECT_FALSE(manager->isConnected.get());

    logIn(*manager);

    EXPECT_TRUE(manager->isConnected.get());
    EXPECT_FALSE(manager->authError.get());
    EXPECT_EQ(completed.count(), 1);
    ASSERT_EQ(service.issuedKeys().size(), 1u);
    // Comparing with the key the server issued shows that the key came from the exchange.
    EXPECT_EQ(storedKey(), *service.issuedKeys().begin());
    ASSERT_EQ(browser.opened.size(), 1u);
    const auto callback
        = QUrlQuery(QUrl(QString::fromStdString(browser.opened[0]))).queryItemValue("callback_url", QUrl::FullyDecoded);
    EXPECT_TRUE(callback.startsWith("http://localhost:")) << callback.toStdString();
    EXPECT_EQ(service.requestsTo("/api/v1/auth/keys").size(), 1u);

    // The second manager shares the keychain with the first and runs no login, so the stored key
    // is its one way to become connected. The lookup takes a moment, hence the wait.
    auto again = makeManager();
    spinUntil([&] { return again->isConnected.get(); }, std::chrono::seconds(5));
    EXPECT_TRUE(again->isConnected.get()) << "a stored key counts as connected from the start";
}

TEST_F(OpenRouterOAuthManagerTest, EndsAFailedLoginWithItsReasonAndNoNewKey)
{
    struct Case {
        std::string name;
        // Runs after the defaults are restored and before the manager is made, so it can bend any
        // part of the fixture for its own case.
        std::function<void()> arrange;
        std::string error;
    };
    const Case cases[] = {
        { "no secure random bytes", [this] { randomBytes = [](std::size_t) { return std::nullopt; }; },
            "Failed to generate a secure login code. Please try again." },
        { "service refuses the code",
            [this] {
                service.answer("/api/v1/auth/keys", { 403, "" });
            },
            "Invalid API key. Please reconnect your account." },
        { "service explains",
            [this] {
                service.answer("/api/v1/auth/keys", { 400, R"({"error":{"message":"Code expired","code":400}})" });
            },
            "Network error: Code expired" },
        { "keyring refuses the key", [this] { platformKeychain->setState(FakeKeychain::State::refusesChanges); },
            "Could not store the API key: the keyring is unavailable." },
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name);
        // The previous case may have left a refusing keyring, a failing byte source or a
        // misbehaving server, so all are reset here. The KeychainService is rebuilt as well,
        // because the old one was made with the previous fake. The old key is stored before
        // arrange can make the keyring refuse changes.
        platformKeychain = std::make_shared<FakeKeychain>();
        platformKeychain->store(keyItem.first, keyItem.second, "sk-old");
        keychain = std::make_unique<tessivar::KeychainService>(platformKeychain);
        randomBytes = [](std::size_t count) { return std::optional(std::string(count, '\x5a')); };
        service.clearMisbehaviour();
        example.arrange();
        auto manager = makeManager();
        // Waits until the old key has been noticed, so that the check at the end shows the failed
        // login left the connection alone.
        spinUntil([&] { return manager->isConnected.get(); }, std::chrono::seconds(5));
        QSignalSpy completed(manager.get(), &OpenRouterOAuthManager::openRouterAuthenticationCompleted);

        logIn(*manager);

        EXPECT_FALSE(manager->isAuthenticating.get());
        EXPECT_EQ(manager->authError.get(), example.error);
        EXPECT_EQ(completed.count(), 0);
        EXPECT_TRUE(manager->isConnected.get()) << "the old key still counts";
        EXPECT_EQ(storedKey(), "sk-old") << "the old key is kept";
    }
}

TEST_F(OpenRouterOAuthManagerTest, ACancelledLoginStoresNoKey)
{
    // Holds back the reply to the key exchange, which lets the cancellation fall between request
    // and answer. logIn would not do here, as it waits for the login to end.
    service.staySilent("/api/v1/auth/keys");
    auto manager = makeManager();
    manager->startAuthentication();
    spinUntil([&] { return !service.requestsTo("/api/v1/auth/keys").empty(); }, std::chrono::seconds(10));
    ASSERT_EQ(service.requestsTo("/api/v1/auth/keys").size(), 1u) << "the exchange is under way";
    manager->cancelAuthentication();
    // Lets the held exchange go on after the cancellation: a key that arrives late must not be
    // stored or turn the manager to connected.
    service.clearMisbehaviour();
    service.release();
    browser.waitForPages();
    // There is no event to wait for when nothing should happen, so a fixed time gives a late key
    // the chance to show up.
    testing_support::spinFor(std::chrono::milliseconds(200));

    EXPECT_FALSE(storedKey());
    EXPECT_FALSE(manager->isConnected.get());
    EXPECT_FALSE(manager->isAuthenticating.get());
    // Cancelling is the user's choice and leaves no error message behind.
    EXPECT_FALSE(manager->authError.get());
    EXPECT_TRUE(log.contains("[OAuth] Authentication cancelled"));
}

TEST_F(OpenRouterOAuthManagerTest, DisconnectingFollowsWhatTheKeychainHolds)
{
    platformKeychain->store(keyItem.first, keyItem.second, "sk-held");
    auto manager = makeManager();
    spinUntil([&] { return manager->isConnected.get(); }, std::chrono::seconds(5));
    QSignalSpy disconnected(manager.get(), &OpenRouterOAuthManager::openRouterDisconnected);

    platformKeychain->setState(FakeKeychain::State::refusesChanges);
    // The coroutine reaches manager through the lambda's captures, so the lambda object has to
    // exist until the coroutine ends. As a temporary it lasts to the end of this whole statement.
    testing_support::awaitTask([&]() -> QCoro::Task<int> {
        co_await manager->disconnect();
        co_return 0;
    }());
    EXPECT_TRUE(manager->isConnected.get()) << "the key could not be removed";
    EXPECT_EQ(storedKey(), "sk-held");

    platformKeychain->setState(FakeKeychain::State::available);
    QCoro::waitFor(manager->disconnect());
    EXPECT_FALSE(manager->isConnected.get());
    EXPECT_FALSE(storedKey());
    // Disconnecting with nothing stored is allowed and leaves the manager disconnected.
    QCoro::waitFor(manager->disconnect());
    EXPECT_FALSE(manager->isConnected.get());
    // The signal marks the end of a disconnect call and not the removal of a key: one for the
    // refused removal, one for the real one, one with nothing to remove. Listeners have to read
    // isConnected.
    EXPECT_EQ(disconnected.count(), 3);
}

TEST_F(OpenRouterOAuthManagerTest, AKeyringThatCannotBeAskedIsNamedAndNotTakenForNoKey)
{
    platformKeychain->store(keyItem.first, keyItem.second, "sk-held");
    auto manager = makeManager();
    spinUntil([&] { return manager->isConnected.get(); }, std::chrono::seconds(5));
    EXPECT_FALSE(manager->keyringProblem.get());

    // Unlike refusesChanges, this state also stops the key from being looked up, so the manager
    // cannot tell whether one is there. It keeps its last known answer and reports the reason in
    // keyringProblem.
    platformKeychain->setState(FakeKeychain::State::unavailable);
    QCoro::waitFor(manager->checkConnectionStatus());
    EXPECT_TRUE(manager->isConnected.get()) << "a locked keyring may still hold the key";
    EXPECT_EQ(manager->keyringProblem.get(), "The keyring is unavailable: locked");
    QCoro::waitFor(manager->disconnect());
    EXPECT_TRUE(manager->isConnected.get()) << "the key was not removed";
    EXPECT_EQ(storedKey(), "sk-held");

    platformKeychain->setState(FakeKeychain::State::available);
    QCoro::waitFor(manager->disconnect());
    EXPECT_FALSE(manager->isConnected.get());
    // A disconnect that reaches the keyring also clears the problem reported earlier.
    EXPECT_FALSE(manager->keyringProblem.get());
    EXPECT_FALSE(storedKey());
}

} // namespace
