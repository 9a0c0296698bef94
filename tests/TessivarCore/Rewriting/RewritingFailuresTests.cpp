// The whole rewrite, engine and real providers, against the loopback service
// and model server: what reaches the user when each part fails.
#include "TessivarCore/Rewriting/PersonasEngine.h"

#include <QCoreApplication>
#include <QCoroTask>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Support/FakeKeychain.h"
#include "Support/LogRecorder.h"
#include "Support/LoopbackChatServer.h"
#include "Support/PersonasEngineRig.h"
#include "Support/ScopedEnvironment.h"
#include "TessivarCore/Rewriting/Keychain/KeychainService.h"
#include "TessivarCore/Rewriting/OnDevice/AppleIntelligenceHelper.h"
#include "TessivarCore/Rewriting/OnDevice/LocalLanguageModel.h"
#include "TessivarCore/Rewriting/OpenRouter/OpenRouterEndpoint.h"
#include "TessivarCore/Rewriting/OpenRouter/OpenRouterModelCache.h"
#include "TessivarCore/Rewriting/OpenRouter/OpenRouterNetworkService.h"
#include "TessivarCore/Rewriting/OpenRouter/OpenRouterProvider.h"

namespace {

using testing_support::FakeKeychain;
using testing_support::LoopbackChatServer;

constexpr const char* apiKey = "sk-or-v1-failures-0123456789";
constexpr const char* chatPath = "/api/v1/chat/completions";
const std::string rawText = "so um the meeting is tomorrow at ten";

// One entry of the model listing as JSON text, since setModels takes strings. For "a" the text
// holds the id "a" and the object "model".
std::string localModel(const std::string& id)
{
    return nlohmann::json { { "id", id }, { "object", "model" } }.dump();
}

class RewritingFailuresTest : public testing::Test {
protected:
    RewritingFailuresTest()
    {
        // The model variable is unset so that a value from the developer's shell cannot name a
        // model the service does not list.
        environment.set(tessivar::OpenRouterEndpoint::environmentVariable, service.origin())
            .set(tessivar::LocalLanguageModel::urlVariable, service.origin() + "/v1")
            .unset(tessivar::LocalLanguageModel::modelVariable);
        service.acceptKey(apiKey);
        service.setModels({ localModel("smol-instruct") });
        // Answers with what follows the last line break, or with the whole message if there is
        // none. The raw text is a single line at the end of either provider's message, so both
        // rewrites come out the same although the local prompt also holds the instruction.
        service.setModel(
            [](const std::string& message) { return "Rewritten: " + message.substr(message.rfind('\n') + 1); });
        // The stored key is the one the service accepts, so a request fails only because of what a
        // case arranges.
        platformKeychain->store("com.tessivar.Tessivar", "api-key-openrouter", apiKey);
        tessivar::OpenRouterNetworkService::Configuration quick;
        // Keeps the time-out case short. The limit holds for every OpenRouter request here, so the
        // loopback service has to answer the others within 300 milliseconds too.
        quick.requestTimeout = std::chrono::milliseconds(300);
        auto openRouter = std::make_shared<tessivar::OpenRouterProvider>(
            keychain, catalogue, std::make_shared<tessivar::OpenRouterNetworkService>(quick));
        // The local provider is given no address. It goes by the environment at the time of a
        // rewrite, which lets a case change the variable after the engine is built.
        engine = rig.makeEngine(std::move(openRouter), std::make_shared<tessivar::AppleIntelligenceProvider>());
    }

    // Clears the recorded notices and sounds first, so afterwards they belong to this call alone.
    // The event loop then gets a few turns, because notices are posted from it.
    std::string rewrite(const std::string& provider)
    {
        rig.state.selectedAIProviderId = provider;
        rig.posted->posted.clear();
        rig.played->played.clear();
        auto result = QCoro::waitFor(engine->processTranscription(rawText, tessivar::Persona::professional()));
        for (int turn = 0; turn < 5; ++turn)
            QCoreApplication::processEvents();
        return result;
    }

    LoopbackChatServer service;
    testing_support::ScopedEnvironment environment;
    testing_support::PersonasEngineRig rig;
    // Held here as well as in the service above it, so a case can make the keyring unavailable
    // while the engine is in use.
    std::shared_ptr<FakeKeychain> platformKeychain = std::make_shared<FakeKeychain>();
    tessivar::KeychainService keychain { platformKeychain };
    tessivar::OpenRouterModelCache catalogue { rig.defaults };
    // Declared after the rig, the keychain and the catalogue that its providers were built on, so
    // it is destroyed before them.
    std::unique_ptr<tessivar::PersonasEngine> engine;
    testing_support::LogRecorder log;
};

TEST_F(RewritingFailuresTest, BothProvidersDeliverTheModelsRewrite)
{
    EXPECT_EQ(rewrite("openrouter"), "Rewritten: " + rawText);
    // at() throws when no request arrived, which fails the test instead of reading past the end.
    const auto sent = nlohmann::json::parse(service.requestsTo(chatPath).at(0).body);
    EXPECT_EQ(sent["model"], "meta-llama/llama-3.2-3b-instruct:free");
    EXPECT_TRUE(
        sent["messages"][0]["content"].get<std::string>().starts_with(tessivar::Persona::professional().instruction));

    EXPECT_EQ(rewrite("apple-intelligence"), "Rewritten: " + rawText);
    const auto local = nlohmann::json::parse(service.requestsTo("/v1/chat/completions").at(0).body);
    EXPECT_EQ(local["model"], "smol-instruct");
    // Sampling and length are left to the local server's own settings.
    EXPECT_FALSE(local.contains("temperature"));
    EXPECT_FALSE(local.contains("max_tokens"));
    ASSERT_EQ(local["messages"].size(), 1u);
    // The local model gets the instruction and the text joined in one message, built by the same
    // helper the provider uses.
    EXPECT_EQ(local["messages"][0]["content"],
        tessivar::AppleIntelligenceHelper::prompt(rawText, tessivar::Persona::professional().instruction));
    EXPECT_TRUE(rig.posted->posted.empty());
}

// Each case breaks one thing, rewrites through the shared engine and expects the raw text, one
// notice and one sound. Because the engine is shared, every case after the first also shows that
// it recovers from the one before.
TEST_F(RewritingFailuresTest, EachFailureDeliversTheRawTextWithItsNotice)
{
    // Builds a well-formed completion with the given content and finish reason. The content goes
    // in unescaped, so it must hold no quotes or backslashes.
    const auto answer = [&](const std::string& content, const std::string& finish) {
        return LoopbackChatServer::Answer { 200,
            R"({"choices":[{"message":{"role":"assistant","content":")" + content + R"("},"finish_reason":")" + finish
                + R"("}]})" };
    };
    struct Case {
        std::string name;
        std::string provider;
        // Called from the loop, not while the table is built, so only one failure is in place at a
        // time.
        std::function<void()> arrange;
        // Looked for as a part of the notice, since some reasons are wrapped in a longer sentence.
        std::string body;
    };
    const Case cases[] = {
        { "401", "openrouter",
            [&] {
                // The user is told to reconnect; the service's own wording, "No auth", is not what
                // the test looks for.
                service.answer(chatPath, { 401, R"({"error":{"message":"No auth","code":401}})" });
            },
            "Invalid API key. Please reconnect your account." },
        { "429", "openrouter",
            [&] {
                // The header's value ends up in the notice: Retry-After 7 reads as "7 seconds".
                service.answer(chatPath, { 429, "", { { "Retry-After", "7" } } });
            },
            "Rate limited. Try again in 7 seconds." },
        { "500", "openrouter",
            [&] {
                service.answer(chatPath, { 500, "oops" });
            },
            "Provider unavailable: OpenRouter server error" },
        { "garbage", "openrouter",
            [&] {
                // The status is 200, so this failure shows only when the body is parsed as JSON.
                service.answer(chatPath, { 200, "<html>Bad gateway</html>" });
            },
            "OpenRouter processing failed: The data couldn't be read because it isn't in the correct format. Used raw "
            "transcription." },
        { "cut connection", "openrouter", [&] { service.cut(chatPath); }, "network connection was lost" },
        { "time-out", "openrouter", [&] { service.staySilent(chatPath); }, "The request timed out." },
        { "empty answer", "openrouter", [&] { service.answer(chatPath, answer(" ", "stop")); },
            "Invalid response from AI provider." },
        { "cut at the token limit", "openrouter", [&] { service.answer(chatPath, answer("The meeting is", "length")); },
            "Invalid response from AI provider." },
        { "no keyring", "openrouter", [&] { platformKeychain->setState(FakeKeychain::State::unavailable); },
            "The keyring is locked or unavailable" },
        { "no local server", "apple-intelligence",
            [&] { environment.set(tessivar::LocalLanguageModel::urlVariable, "http://127.0.0.1:9/v1"); },
            "Apple Intelligence is not available on this system." },
        { "local server without model", "apple-intelligence", [&] { service.setModels({}); },
            "Apple Intelligence is not available on this system." },
        { "local model cut at its limit", "apple-intelligence",
            [&] { service.answer("/v1/chat/completions", answer("The meeting", "length")); },
            "Persona processing failed: Invalid response from AI provider. Used raw transcription." },
        { "local server not on this machine", "apple-intelligence",
            [&] { environment.set(tessivar::LocalLanguageModel::urlVariable, "http://192.0.2.1:11434/v1"); },
            "Apple Intelligence is not available on this system." },
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name);
        example.arrange();

        EXPECT_EQ(rewrite(example.provider), rawText);

        ASSERT_EQ(rig.posted->posted.size(), 1u);
        EXPECT_EQ(rig.posted->posted[0].identifier, "persona-fallback");
        EXPECT_EQ(rig.posted->posted[0].title, "Persona not applied");
        EXPECT_NE(rig.posted->posted[0].body.find(example.body), std::string::npos) << rig.posted->posted[0].body;
        EXPECT_EQ(rig.played->played, std::vector<std::string> { "Basso" });

        // Puts back everything a case can change, whichever one ran, so the cases do not depend on
        // their order. A new case that touches something else has to be undone here too.
        service.clearMisbehaviour();
        service.release();
        service.setModels({ localModel("smol-instruct") });
        platformKeychain->setState(FakeKeychain::State::available);
        environment.set(tessivar::LocalLanguageModel::urlVariable, service.origin() + "/v1");
    }
    // Checked after the loop, so it covers the lines logged by all the failures.
    EXPECT_FALSE(log.journalContains(apiKey));
    EXPECT_FALSE(log.journalContains(rawText)) << "the user's words stay out of the journal";
}

// A listing with a usable model means available, and one without it modelNotReady. A local address
// where nothing answers means notEnabled, and an address on another machine is unavailable without
// being asked.
TEST_F(RewritingFailuresTest, TheLocalModelSaysWhetherItIsThereAndReady)
{
    using Status = tessivar::AppleIntelligenceStatus;
    struct Case {
        std::string name;
        std::string url;
        std::vector<std::string> models;
        // Left empty, the variable is unset and any listed model will do; otherwise the listing
        // must contain this one.
        std::optional<std::string> named;
        Status status;
        tessivar::AIProviderStatus providerStatus;
    };
    // The second case ends its address with a slash and must still ask for /v1/models, which the
    // count after the loop confirms.
    const Case cases[] = {
        { "ready", service.origin() + "/v1", { localModel("a"), localModel("b") }, std::nullopt, Status::available,
            tessivar::AIProviderStatus::available() },
        { "named and listed", service.origin() + "/v1/", { localModel("a"), localModel("b") }, "b", Status::available,
            tessivar::AIProviderStatus::available() },
        { "named but missing", service.origin() + "/v1", { localModel("a") }, "c", Status::modelNotReady,
            tessivar::AIProviderStatus::unavailable("Apple Intelligence model is downloading") },
        { "no model", service.origin() + "/v1", {}, std::nullopt, Status::modelNotReady,
            tessivar::AIProviderStatus::unavailable("Apple Intelligence model is downloading") },
        { "no server", "http://127.0.0.1:9/v1", {}, std::nullopt, Status::notEnabled,
            tessivar::AIProviderStatus::notConfigured("Enable Apple Intelligence in System Settings") },
        { "elsewhere", "http://192.0.2.1:11434/v1", {}, std::nullopt, Status::unavailable,
            tessivar::AIProviderStatus::unavailable("Apple Intelligence is unavailable") },
        { "elsewhere by name", "https://models.example/v1", {}, std::nullopt, Status::unavailable,
            tessivar::AIProviderStatus::unavailable("Apple Intelligence is unavailable") },
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name);
        environment.set(tessivar::LocalLanguageModel::urlVariable, example.url);
        if (example.named)
            environment.set(tessivar::LocalLanguageModel::modelVariable, *example.named);
        else
            environment.unset(tessivar::LocalLanguageModel::modelVariable);
        service.setModels(example.models);
        EXPECT_EQ(QCoro::waitFor(tessivar::AppleIntelligenceHelper::getStatus()), example.status);
        // A new provider for each case, so no status can carry over from the last one.
        tessivar::AppleIntelligenceProvider provider;
        EXPECT_EQ(QCoro::waitFor(provider.getStatus()), example.providerStatus);
    }
    // Four cases point at the service, and each is asked twice, once by the helper and once by the
    // provider: 4 × 2 = 8. The three other addresses add nothing.
    EXPECT_EQ(service.requestsTo("/v1/models").size(), 8u) << "nothing was asked of an address elsewhere";
    // Both spellings of the variable name the service as proxy. A request sent through it would
    // get an answer, so notEnabled shows that port 9 was tried directly.
    environment.set("http_proxy", service.origin()).set("HTTP_PROXY", service.origin());
    environment.set(tessivar::LocalLanguageModel::urlVariable, "http://127.0.0.1:9/v1");
    EXPECT_EQ(QCoro::waitFor(tessivar::AppleIntelligenceHelper::getStatus()), Status::notEnabled) << "never a proxy";
}

} // namespace
