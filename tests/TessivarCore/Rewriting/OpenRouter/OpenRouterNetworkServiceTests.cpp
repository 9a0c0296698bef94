#include "TessivarCore/Rewriting/OpenRouter/OpenRouterNetworkService.h"

#include <QCoroTask>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Platform/Base/URLError.h"
#include "Support/AwaitTask.h"
#include "Support/LogRecorder.h"
#include "Support/LoopbackChatServer.h"
#include "Support/ScopedEnvironment.h"
#include "TessivarCore/Rewriting/AIProviderError.h"
#include "TessivarCore/Rewriting/OpenRouter/OpenRouterEndpoint.h"
#include "TessivarCore/Rewriting/OpenRouter/WireFormatError.h"

namespace {

using tessivar::AIProviderError;
using tessivar::OpenRouterNetworkService;
using testing_support::LoopbackChatServer;
using Kind = AIProviderError::Kind;

constexpr const char* chatPath = "/api/v1/chat/completions";

// The error a call threw: its kind and description, or "no error".
template <typename T> std::string failureOf(QCoro::Task<T> task)
{
    try {
        testing_support::awaitTask(std::move(task)).valueOrThrow();
        return "no error";
    } catch (const AIProviderError& error) {
        return "AIProviderError " + error.errorDescription();
    } catch (const tessivar::WireFormatError&) {
        return "WireFormatError";
    } catch (const platform::URLError& error) {
        return "URLError " + std::string(platform::URLError::sentence(error.kind()));
    }
}

std::string modelObject(const std::string& id, const std::string& name, bool free)
{
    const char* price = free ? "0" : "0.000001";
    return nlohmann::json {
        { "id", id }, { "name", name }, { "context_length", 8192 },
        { "pricing", { { "prompt", price }, { "completion", price } } }
    }.dump();
}

class OpenRouterNetworkServiceTest : public testing::Test {
protected:
    OpenRouterNetworkServiceTest()
    {
        environment.set(tessivar::OpenRouterEndpoint::environmentVariable, server.origin());
    }

    std::string chatFailure(LoopbackChatServer::Answer answer)
    {
        server.answer(chatPath, std::move(answer));
        OpenRouterNetworkService service;
        return failureOf(service.chatCompletion("sk-key", "m", "instruction", "text"));
    }

    LoopbackChatServer server;
    testing_support::ScopedEnvironment environment;
    testing_support::LogRecorder log;
};

TEST_F(OpenRouterNetworkServiceTest, SendsTheInstructionWithItsSuffixAndReturnsTheTrimmedAnswer)
{
    server.answer(chatPath, { 200, R"({"choices":[{"message":{"role":"assistant","content":" Tidy words.\n"}}]})" });
    OpenRouterNetworkService service;
    EXPECT_EQ(QCoro::waitFor(service.chatCompletion("sk-secret", "openai/gpt-4o", "", "raw words")), "Tidy words.");

    const auto sent = server.requestsTo(chatPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].header("Authorization"), "Bearer sk-secret");
    EXPECT_EQ(sent[0].header("Content-Type"), "application/json");
    EXPECT_EQ(sent[0].header("X-Title"), "Tessivar macOS Dictation App");
    EXPECT_TRUE(sent[0].header("HTTP-Referer"));
    const auto body = nlohmann::json::parse(sent[0].body);
    EXPECT_EQ(body["model"], "openai/gpt-4o");
    EXPECT_EQ(body["max_tokens"], 4096);
    EXPECT_DOUBLE_EQ(body["temperature"].get<double>(), 0.3);
    ASSERT_EQ(body["messages"].size(), 2u);
    EXPECT_EQ(body["messages"][0]["role"], "system");
    EXPECT_EQ(body["messages"][0]["content"].get<std::string>().size(), 167u) << "the suffix alone";
    EXPECT_EQ(body["messages"][1], (nlohmann::json { { "role", "user" }, { "content", "raw words" } }));
    EXPECT_FALSE(log.contains("sk-secret"));
    EXPECT_FALSE(log.contains("[OpenRouter] Tokens used")) << "no usage, no line";
}

TEST_F(OpenRouterNetworkServiceTest, TurnsEachChatAnswerIntoItsError)
{
    const std::string choice = R"({"choices":[{"message":{"role":"assistant","content":"Fine"}}]})";
    const std::pair<LoopbackChatServer::Answer, std::string> cases[] = {
        { { 200, choice }, "no error" },
        { { 200, R"({"choices":[]})" }, "AIProviderError Invalid response from AI provider." },
        { { 200, R"({"choices":[{"message":{"role":"assistant","content":" \n"}}]})" },
            "AIProviderError Invalid response from AI provider." },
        { { 200, R"({"choices":[{"message":{"role":"assistant","content":"Half"},"finish_reason":"length"}]})" },
            "AIProviderError Invalid response from AI provider." },
        { { 200, R"({"id":"x"})" }, "WireFormatError" },
        { { 200, R"({"choices":[{"message":{"role":"assistant","content":null}}]})" }, "WireFormatError" },
        { { 200, "<html>gateway</html>" }, "WireFormatError" },
        { { 429, "", { { "Retry-After", "30" } } }, "AIProviderError Rate limited. Try again in 30 seconds." },
        { { 429, "" }, "AIProviderError Rate limited. Please try again later." },
        { { 429, "", { { "Retry-After", "Wed, 21 Oct 2026 07:28:00 GMT" } } },
            "AIProviderError Rate limited. Please try again later." },
        { { 429, "", { { "Retry-After", "1e400" } } }, "AIProviderError Rate limited. Please try again later." },
        { { 401, R"({"error":{"message":"User not found.","code":401}})" },
            "AIProviderError Invalid API key. Please reconnect your account." },
        { { 400, R"({"error":{"message":"Bad request","code":400}})" }, "AIProviderError Network error: Bad request" },
        { { 400, R"({"error":{"code":400}})" }, "AIProviderError Network error: HTTP 400" },
        { { 400, "" }, "AIProviderError Network error: HTTP 400" },
        { { 503, R"({"error":{"message":"down"}})" }, "AIProviderError Provider unavailable: OpenRouter server error" },
        { { 201, choice }, "AIProviderError Network error: HTTP 201" },
        { { 204, "" }, "AIProviderError Network error: HTTP 204" },
    };
    for (const auto& [answer, failure] : cases) {
        SCOPED_TRACE(std::to_string(answer.status) + " " + answer.body);
        EXPECT_EQ(chatFailure(answer), failure);
    }
    EXPECT_TRUE(log.contains("[OpenRouter] Rate limited, retry after: 30.000000"));
    EXPECT_TRUE(log.contains("[OpenRouter] Client error: Bad request"));
}

TEST_F(OpenRouterNetworkServiceTest, NeverTakesTheTranscriptWhereARedirectPoints)
{
    for (const int status : { 302, 307, 308 }) {
        SCOPED_TRACE(status);
        EXPECT_EQ(chatFailure({ status, "", { { "Location", server.origin() + "/v1/chat/completions" } } }),
            "URLError The server gave a bad response.");
    }
    EXPECT_TRUE(server.requestsTo("/v1/chat/completions").empty()) << "the redirect was not followed";
}

TEST_F(OpenRouterNetworkServiceTest, ListsFreeModelsFirstThenByNameKeepingTies)
{
    server.setModels({ modelObject("p/beta", "Beta", false), modelObject("f/alpha", "alpha", true),
        modelObject("f/zeta", "Zeta", true), modelObject("p/same-1", "Same", false),
        modelObject("p/same-2", "Same", false), modelObject("f/e-combined", "\u00e9", true),
        modelObject("f/e-decomposed", "e\u0301", true) });
    OpenRouterNetworkService service;
    const auto models = QCoro::waitFor(service.fetchModels());
    std::vector<std::string> ids;
    for (const auto& model : models)
        ids.push_back(model.id);
    EXPECT_EQ(ids,
        (std::vector<std::string> {
            "f/zeta", "f/alpha", "f/e-combined", "f/e-decomposed", "p/beta", "p/same-1", "p/same-2" }));
    EXPECT_TRUE(log.contains("[OpenRouter] Fetched 7 models (4 free)"));
    EXPECT_FALSE(server.requestsTo("/api/v1/models")[0].header("Authorization"));

    server.answer("/api/v1/models", { 401, "" });
    EXPECT_EQ(failureOf(service.fetchModels()), "AIProviderError Network error: HTTP 401");
}

TEST_F(OpenRouterNetworkServiceTest, ExchangesACodeForTheKeyExactlyAsSent)
{
    const auto exchangeFailure = [&](LoopbackChatServer::Answer answer) {
        server.answer("/api/v1/auth/keys", std::move(answer));
        OpenRouterNetworkService service;
        return failureOf(service.exchangeCodeForKey("the-code", "the-verifier"));
    };
    EXPECT_EQ(exchangeFailure({ 200, R"({"key":"sk-or-v1-abc "})" }), "no error");
    const auto body = nlohmann::json::parse(server.requestsTo("/api/v1/auth/keys").back().body);
    EXPECT_EQ(body,
        (nlohmann::json {
            { "code", "the-code" }, { "code_verifier", "the-verifier" }, { "code_challenge_method", "S256" } }));
    EXPECT_EQ(exchangeFailure({ 403, "" }), "AIProviderError Invalid API key. Please reconnect your account.");
    EXPECT_EQ(exchangeFailure({ 500, R"({"error":{"message":"Key service down","code":500}})" }),
        "AIProviderError Network error: Key service down");
    EXPECT_EQ(exchangeFailure({ 200, R"({"token":"x"})" }), "WireFormatError");

    server.answer("/api/v1/auth/keys", { 200, R"({"key":"sk-or-v1-abc "})" });
    OpenRouterNetworkService service;
    EXPECT_EQ(QCoro::waitFor(service.exchangeCodeForKey("c", "v")), "sk-or-v1-abc ");
    EXPECT_FALSE(log.contains("sk-or-v1-abc"));
    EXPECT_FALSE(log.contains("the-code"));
}

TEST_F(OpenRouterNetworkServiceTest, TakesOnlySafeServiceAddressesFromTheEnvironment)
{
    const std::pair<std::string, bool> origins[] = {
        { "https://openrouter.example", true },
        { "http://127.0.0.1:8080", true },
        { "http://[::1]:8080/", true },
        { "http://localhost:9", true },
        { "http://openrouter.example", false },
        { "http://10.0.0.1:8080", false },
        { "https://user:secret@openrouter.example", false },
        { "ftp://127.0.0.1", false },
        { "not an address", false },
    };
    for (const auto& [origin, usable] : origins) {
        SCOPED_TRACE(origin);
        environment.set(tessivar::OpenRouterEndpoint::environmentVariable, origin);
        OpenRouterNetworkService service;
        const auto failure = failureOf(service.chatCompletion("k", "m", "i", "t"));
        if (usable)
            EXPECT_EQ(failure.find("TESSIVAR_OPENROUTER_URL"), std::string::npos) << failure;
        else
            EXPECT_EQ(failure,
                "AIProviderError Network error: TESSIVAR_OPENROUTER_URL must be an https address, or an http one on "
                "this machine");
    }
    EXPECT_EQ(server.requests().size(), 0u) << "the loopback server was never named";
}

} // namespace
