// The OpenRouter login and the rewrite on a real desktop: the browser's
// redirect on real sockets to the callback port 3000, the service checking the
// PKCE challenge, the key kept in the desktop's real Secret Service, and a
// rewrite sent with it.
#include <QCoreApplication>
#include <QCoroTask>
#include <QDBusInterface>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QDirIterator>
#include <QProcess>
#include <QTcpServer>

#include <fstream>
#include <random>

#include <gtest/gtest.h>

#include "Platform/Desktop/SecretServiceKeychain.h"
#include "Platform/Desktop/SecureRandom.h"
#include "Support/DesktopSession.h"
#include "Support/LogRecorder.h"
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

using testing_support::spinUntil;

// The service's model answers with "Rewritten: " and the message it got, so the tests expect that
// prefix before this exact text. Getting the text back bare means the engine fell back to the raw
// transcription.
const std::string dictated = "so the report is done and i will send it tonight";

// What another client of the keyring reads under the product's item.
std::string keyringHolds()
{
    // The ten-second limit keeps a lookup that waits on an unlock prompt from hanging the test. A
    // missing item prints nothing, so an empty result stands for no item here.
    const auto found = testing_support::run("timeout",
        { "10", "secret-tool", "lookup", "service", "com.tessivar.Tessivar", "account", "api-key-openrouter" });
    return found.output;
}

class RewritingDesktopTest : public testing::Test {
protected:
    RewritingDesktopTest()
    {
        // The address is set before a test builds any manager or provider, so their requests go to
        // the loopback service. The service is declared above the environment and is already
        // listening when its origin is read here.
        environment.set(tessivar::OpenRouterEndpoint::environmentVariable, service.origin());
        service.setModel([](const std::string& message) { return "Rewritten: " + message; });
        rig.state.selectedAIProviderId = "openrouter";
    }

    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, so off the test desktop no test writes
        // to the keyring or takes port 3000.
        if (!testing_support::onTestDesktop())
            GTEST_SKIP() << "runs on the test desktop only";
    }

    // The manager borrows the fixture's keychain by pointer and its browser callback captures the
    // fixture, so it must not outlive the test. The tests hold it in a local, which is destroyed
    // before the fixture.
    std::unique_ptr<tessivar::OpenRouterOAuthManager> makeManager()
    {
        tessivar::OpenRouterOAuthManager::Dependencies dependencies;
        dependencies.keychain = &keychain;
        dependencies.network = std::make_shared<tessivar::OpenRouterNetworkService>();
        dependencies.openBrowser = [this](const std::string& url) { return browser.open(url); };
        dependencies.randomBytes = platform::secureRandomBytes;
        return std::make_unique<tessivar::OpenRouterOAuthManager>(std::move(dependencies));
    }

    // A whole login; the pages the browser ended on.
    std::vector<std::string> logIn(tessivar::OpenRouterOAuthManager& manager)
    {
        // Starting returns before the login is over, so the browser's pages are awaited first and
        // then the manager's own flag. The flag also falls when a login fails, so callers must
        // still check isConnected or authError.
        manager.startAuthentication();
        auto pages = browser.waitForPages();
        spinUntil([&] { return !manager.isAuthenticating.get(); }, std::chrono::seconds(15));
        return pages;
    }

    std::string rewrite()
    {
        // Each rewrite gets its own engine, provider and network service and shares only the
        // keychain and the catalogue. A key remembered by an earlier provider therefore cannot
        // hide that the stored one was replaced or deleted.
        const auto engine = rig.makeEngine(std::make_shared<tessivar::OpenRouterProvider>(
            keychain, catalogue, std::make_shared<tessivar::OpenRouterNetworkService>()));
        auto result = QCoro::waitFor(engine->processTranscription(dictated, tessivar::Persona::cleanup()));
        for (int turn = 0; turn < 5; ++turn)
            QCoreApplication::processEvents(); // notifications are posted from the event loop
        return result;
    }

    // Empty both when no chat request has arrived and when the latest one carried no Authorization
    // header. The service keeps earlier requests, so only the last one tells which key is in use
    // now.
    std::optional<std::string> lastBearer() const
    {
        const auto sent = service.requestsTo("/api/v1/chat/completions");
        return sent.empty() ? std::nullopt : sent.back().header("Authorization");
    }

    testing_support::LoopbackChatServer service;
    testing_support::ScopedEnvironment environment;
    // This is the real Secret Service behind the product's own wrapper, so what a test saves can
    // be read by other programs of the session, which keyringHolds relies on.
    tessivar::KeychainService keychain { std::make_shared<platform::SecretServiceKeychain>() };
    testing_support::TestBrowser browser;
    testing_support::PersonasEngineRig rig;
    // Built from the rig's defaults, so it has to stay declared below the rig.
    tessivar::OpenRouterModelCache catalogue { rig.defaults };
    testing_support::LogRecorder log;
};

TEST_F(RewritingDesktopTest, LogsInKeepsTheKeyInTheKeyringAndRewritesWithIt)
{
    auto manager = makeManager();
    const auto pages = logIn(*manager);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NE(pages[0].find("Connected to OpenRouter"), std::string::npos) << pages[0];
    EXPECT_TRUE(manager->isConnected.get());
    EXPECT_FALSE(manager->authError.get());
    ASSERT_EQ(service.issuedKeys().size(), 1u);
    const std::string firstKey = *service.issuedKeys().begin();
    // Comparing inside EXPECT_TRUE prints only the expression on failure, not the two values, so
    // the key stays out of the test output.
    EXPECT_TRUE(keyringHolds() == firstKey) << "the Secret Service holds the issued key";

    EXPECT_EQ(rewrite(), "Rewritten: " + dictated);
    EXPECT_TRUE(lastBearer() == "Bearer " + firstKey);

    // A second login straight after takes the port again and replaces the key.
    const auto again = logIn(*manager);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_NE(again[0].find("Connected to OpenRouter"), std::string::npos);
    ASSERT_EQ(service.issuedKeys().size(), 2u);
    std::string secondKey;
    // The issued keys come in no order the test relies on. With keys A and B and A as the first, A
    // leaves secondKey as it was and B is assigned, whichever is visited first.
    for (const auto& key : service.issuedKeys())
        secondKey = key == firstKey ? secondKey : key;
    EXPECT_TRUE(keyringHolds() == secondKey);
    EXPECT_EQ(rewrite(), "Rewritten: " + dictated);
    EXPECT_TRUE(lastBearer() == "Bearer " + secondKey);
    // Neither rewrite so far may have posted a notice. The single notice expected after the
    // disconnect can then only come from the rewrite without a key.
    EXPECT_TRUE(rig.posted->posted.empty());

    // Waiting for the coroutine to end matters, because the keyring is read from outside right
    // afterwards.
    QCoro::waitFor(manager->disconnect());
    EXPECT_FALSE(manager->isConnected.get());
    EXPECT_TRUE(keyringHolds().empty());
    EXPECT_EQ(rewrite(), dictated) << "no key, no rewrite";
    ASSERT_EQ(rig.posted->posted.size(), 1u);
    EXPECT_EQ(rig.posted->posted[0].body, "OpenRouter not connected. Please connect in Settings.");
}

// With the keyring locked the key is out of reach, not gone: the rewrite
// says so, instead of asking the user to connect again.
TEST_F(RewritingDesktopTest, ALockedKeyringIsNotTakenForAMissingKey)
{
    // Saved while the keyring is still open, so the lock below hides an item that really exists.
    ASSERT_TRUE(QCoro::waitFor(keychain.saveAPIKey("sk-kept", "openrouter")));
    QDBusInterface secrets("org.freedesktop.secrets", "/org/freedesktop/secrets", "org.freedesktop.Secret.Service");
    // Lock takes object paths rather than names, so the alias of the default collection is
    // resolved to its path first.
    const QDBusReply<QDBusObjectPath> collection = secrets.call("ReadAlias", QString("default"));
    ASSERT_TRUE(collection.isValid()) << collection.error().message().toStdString();
    const QDBusMessage locked
        = secrets.call("Lock", QVariant::fromValue(QList<QDBusObjectPath> { collection.value() }));
    ASSERT_NE(locked.type(), QDBusMessage::ErrorMessage) << locked.errorMessage().toStdString();

    EXPECT_EQ(rewrite(), dictated);
    ASSERT_EQ(rig.posted->posted.size(), 1u);
    EXPECT_EQ(rig.posted->posted[0].body, tessivar::OpenRouterProvider::keyringUnavailableReason);
    EXPECT_FALSE(lastBearer()) << "nothing sent";
    const auto removed = platform::SecretServiceKeychain().remove("com.tessivar.Tessivar", "api-key-openrouter");
    ASSERT_FALSE(removed) << "a locked item is not removed";
    EXPECT_EQ(removed.error()->kind(), platform::DesktopError::Kind::noKeyring) << removed.reason();
}

// Saving twice under one provider replaces the item, and provider names differing only in case are
// separate accounts. After the three saves "openrouter" holds "second" and "OpenRouter" holds an
// empty key.
TEST_F(RewritingDesktopTest, KeepsOneKeyringItemPerProviderExactlyAsGiven)
{
    const auto save = [&](std::string key, std::string provider) {
        return QCoro::waitFor(keychain.saveAPIKey(std::move(key), std::move(provider)));
    };
    const auto read = [&](std::string provider) { return QCoro::waitFor(keychain.getAPIKey(std::move(provider))); };
    EXPECT_TRUE(save("first", "openrouter"));
    EXPECT_TRUE(save("second", "openrouter"));
    EXPECT_TRUE(save("", "OpenRouter"));
    EXPECT_EQ(read("openrouter"), "second");
    EXPECT_EQ(read("OpenRouter"), "") << "an empty key is a key";
    EXPECT_TRUE(QCoro::waitFor(keychain.hasAPIKey("OpenRouter")));
    EXPECT_EQ(keyringHolds(), "second");
    const auto items = testing_support::run("timeout",
        { "10", "secret-tool", "search", "--all", "service", "com.tessivar.Tessivar", "account",
            "api-key-openrouter" });
    // secret-tool starts each item it finds with a header line in square brackets, so counting the
    // opening brackets counts the items. A second save that added an item instead of replacing it
    // would give 2.
    EXPECT_EQ(std::count(items.output.begin(), items.output.end(), '['), 1) << items.output;

    QCoro::waitFor(keychain.deleteAPIKey("openrouter"));
    // The repeated delete finds nothing. It must end quietly and log nothing, which is why the
    // deletion line is counted once below.
    QCoro::waitFor(keychain.deleteAPIKey("openrouter"));
    EXPECT_FALSE(read("openrouter"));
    EXPECT_EQ(read("OpenRouter"), "");
    EXPECT_EQ(log.count("[KeychainService] API key deleted for openrouter"), 1u);
    const auto removed = platform::SecretServiceKeychain().remove("com.tessivar.Tessivar", "api-key-openrouter");
    // Stops the test here if the removal succeeded, since the next lines read an error that would
    // not be there.
    ASSERT_FALSE(removed);
    EXPECT_EQ(removed.error()->kind(), platform::DesktopError::Kind::noSecret);
    EXPECT_EQ(removed.reason(), "The keyring holds no secret for api-key-openrouter");
    EXPECT_FALSE(log.contains("second"));
}

TEST_F(RewritingDesktopTest, RefusesTheLoginWhilePort3000IsTaken)
{
    auto blocker = std::make_unique<QTcpServer>();
    ASSERT_TRUE(blocker->listen(QHostAddress::LocalHost, 3000));
    auto manager = makeManager();
    manager->startAuthentication();
    // The refusal is complete when startAuthentication returns, so no event loop is run before
    // these checks. The browser must stay closed, because its redirect would reach whoever holds
    // the port.
    EXPECT_FALSE(manager->isAuthenticating.get());
    EXPECT_EQ(manager->authError.get(), "Failed to start authentication server. Port 3000 may be in use.");
    EXPECT_TRUE(browser.opened.empty());

    // Destroying the server frees the port. The same manager is used again, which shows that a
    // failed start does not block the next login and that its error is cleared.
    blocker.reset();
    logIn(*manager);
    EXPECT_TRUE(manager->isConnected.get());
    EXPECT_FALSE(manager->authError.get());
}

// Run by the test below in a process of its own, with the log mirrored to
// standard error; the service hands out the key and code the parent chose.
TEST_F(RewritingDesktopTest, DISABLED_LoginScenario)
{
    const char* key = std::getenv("TESSIVAR_TEST_KEY");
    const char* code = std::getenv("TESSIVAR_TEST_CODE");
    // Both are null when the scenario is started without its parent, and the string built from the
    // key below would then be undefined behaviour.
    ASSERT_TRUE(key && code);
    service.issueNext(code, key);
    auto manager = makeManager();
    logIn(*manager);
    ASSERT_TRUE(manager->isConnected.get());
    ASSERT_EQ(rewrite(), "Rewritten: " + dictated);
    EXPECT_TRUE(lastBearer() == "Bearer " + std::string(key));
    EXPECT_FALSE(log.journalContains(key));
    EXPECT_FALSE(log.journalContains(code));
    EXPECT_FALSE(log.journalContains(dictated)) << "the user's words show as <private>";
    // Shows that the journal lines were captured at all; without it the three absences above would
    // also hold for an empty journal.
    EXPECT_TRUE(log.journalContains("[OAuth] Authentication completed successfully"));
}

TEST_F(RewritingDesktopTest, KeepsTheKeyAndTheLoginCodeOutOfEveryLineOutputAndFile)
{
    // Fresh random values for each run, so a match in the file search below cannot be left over
    // from an earlier one.
    std::mt19937_64 random(std::random_device {}());
    const std::string key = "sk-or-v1-" + std::to_string(random());
    const std::string code = "login-" + std::to_string(random());
    QProcess scenario;
    // Starts from the parent's environment, so the child finds the same session bus, keyring and
    // home folder.
    auto scenarioEnvironment = QProcessEnvironment::systemEnvironment();
    scenarioEnvironment.insert("TESSIVAR_LOG", "debug");
    scenarioEnvironment.insert("TESSIVAR_TEST_KEY", QString::fromStdString(key));
    scenarioEnvironment.insert("TESSIVAR_TEST_CODE", QString::fromStdString(code));
    scenario.setProcessEnvironment(scenarioEnvironment);
    // Runs this same test program again. The filter picks just the scenario, and the extra flag is
    // needed because its DISABLED_ prefix would otherwise keep it from running.
    scenario.start(QCoreApplication::applicationFilePath(),
        { "--gtest_also_run_disabled_tests", "--gtest_filter=RewritingDesktopTest.DISABLED_LoginScenario" });
    ASSERT_TRUE(scenario.waitForFinished(120'000));
    const std::string output = scenario.readAllStandardOutput().toStdString();
    const std::string errors = scenario.readAllStandardError().toStdString();
    EXPECT_EQ(scenario.exitCode(), 0) << output;
    // An exit code of 0 is not enough, since a skipped scenario exits with 0 as well. This line
    // proves that the login ran and that standard error carried the log.
    EXPECT_NE(errors.find("[OAuth] Authentication completed successfully"), std::string::npos)
        << "the standard-error mirror was on";
    EXPECT_NE(errors.find("[OpenRouter] Successfully obtained API key"), std::string::npos);
    for (const auto& secret : { key, code }) {
        EXPECT_EQ(output.find(secret), std::string::npos);
        EXPECT_EQ(errors.find(secret), std::string::npos);
    }

    // The XDG folders need not lie under the home folder, so they are searched on their own. A
    // file reachable from two of them is merely read twice.
    QStringList folders { QString::fromLocal8Bit(qgetenv("HOME")), QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")),
        QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")), QString::fromLocal8Bit(qgetenv("XDG_CACHE_HOME")) };
    int filesRead = 0;
    for (const auto& folder : folders) {
        // Hidden entries are included because settings and data usually live in dot folders, and
        // the search would pass over them otherwise.
        QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const std::string path = files.next().toStdString();
            std::ifstream file(path, std::ios::binary);
            const std::string bytes { std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>() };
            ++filesRead;
            EXPECT_EQ(bytes.find(key), std::string::npos) << path;
            EXPECT_EQ(bytes.find(code), std::string::npos) << path;
        }
    }
    // Without this the search would also pass when the folders were empty or could not be listed.
    EXPECT_GT(filesRead, 0);
}

} // namespace
