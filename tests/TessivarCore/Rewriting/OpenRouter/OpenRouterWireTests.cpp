/*
 * Checks the parts of the OpenRouter support that need no network: how models are shown and
 * priced, how JSON is read and written, and which sentence each error or status gives. Many tests
 * walk a table of inputs and expected results, with the input traced so that a failing row can be
 * told apart. Decoding is strict where the program depends on a member and throws WireFormatError
 * with a kind, while reading a message out of an error body gives nothing when the body is of no
 * use.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "TessivarCore/Rewriting/AIProviderError.h"
#include "TessivarCore/Rewriting/AIProviderIdentifier.h"
#include "TessivarCore/Rewriting/AIProviderStatus.h"
#include "TessivarCore/Rewriting/OpenRouter/OpenRouterChat.h"
#include "TessivarCore/Rewriting/OpenRouter/OpenRouterModel.h"
#include "TessivarCore/Rewriting/OpenRouter/OpenRouterReplies.h"
#include "TessivarCore/Rewriting/OpenRouter/WireFormatError.h"

namespace {

using namespace tessivar;

// Prices stay text, as the service sends them, and the two optional prices are left empty. The id
// ends in ":free" even for models with a price, which shows that isFree does not go by the id.
OpenRouterModel modelPriced(std::string prompt, std::string completion)
{
    OpenRouterModel model;
    model.id = "meta-llama/llama-3.2-3b-instruct:free";
    model.name = "Meta: Llama 3.2 3B";
    model.pricing = { std::move(prompt), std::move(completion), std::nullopt, std::nullopt };
    return model;
}

TEST(OpenRouterModel, ShowsContextLengthsInWholeThousandsAndMillions)
{
    // The number is cut and not rounded: 1,500,000 / 1,000,000 gives 1, and 999,999 / 1,000 gives
    // 999, so it stays "999K" and does not become "1M". The steps begin at exactly 1,000 and
    // 1,000,000; below that the plain number is shown.
    const std::pair<std::int64_t, std::string> cases[] = {
        { 2'000'000, "2M tokens" },
        { 1'500'000, "1M tokens" },
        { 1'048'576, "1M tokens" },
        { 999'999, "999K tokens" },
        { 131'072, "131K tokens" },
        { 1'000, "1K tokens" },
        { 999, "999 tokens" },
        { 0, "0 tokens" },
    };
    for (const auto& [length, text] : cases) {
        SCOPED_TRACE(length);
        auto model = modelPriced("0", "0");
        model.contextLength = length;
        EXPECT_EQ(model.contextLengthFormatted(), text);
    }
}

TEST(OpenRouterModel, PricesTheMeanPerMillionTokensAndKnowsFreeByText)
{
    // The price is the mean of both texts times a million: 0.0000001 and 0.0000004 give 0.25. From
    // one dollar up there is one decimal, below that two, and under a cent just "<$0.01/M", which
    // also catches the negative mean of "-1". A text that is not a number from its first to its
    // last character, such as one with a leading space or a trailing letter, gives no price, yet
    // does not make the model free.
    const std::tuple<std::string, std::string, std::optional<std::string>, bool> cases[] = {
        { "0.0000001", "0.0000004", "$0.25/M", false },
        { "0.000003", "0.000015", "$9.0/M", false },
        { "0", "0.000002", "$1.0/M", false },
        { "0", "0.00000001", "<$0.01/M", false },
        { "0.0000025", "0.00001", "$6.2/M", false }, // 6.25 rounds to even
        { "-1", "-1", "<$0.01/M", false },
        { "0", "0", std::nullopt, true },
        { "0.0", "0", "<$0.01/M", false }, // free is the text "0", not the number
        { " 0.000001", "0.000001", std::nullopt, false },
        { "0.000001x", "0.000001", std::nullopt, false },
        { "", "0.000001", std::nullopt, false },
        { "abc", "0", std::nullopt, false },
    };
    for (const auto& [prompt, completion, price, free] : cases) {
        SCOPED_TRACE(prompt + " / " + completion);
        const auto model = modelPriced(prompt, completion);
        EXPECT_EQ(model.pricePerMillionTokens(), price);
        EXPECT_EQ(model.isFree(), free);
    }
}

TEST(OpenRouterModel, NamesItsProviderAndTellsTextModels)
{
    auto model = modelPriced("0", "0");
    // The provider is the part of the id before the slash, the short name the part of the name
    // after it. Without a slash the whole text is used, and an id that starts with one gives an
    // empty provider.
    EXPECT_EQ(model.providerName(), "meta-llama");
    EXPECT_EQ(model.shortName(), "Meta: Llama 3.2 3B");
    model.id = "standalone";
    model.name = "openai/GPT-4o";
    EXPECT_EQ(model.providerName(), "standalone");
    EXPECT_EQ(model.shortName(), "GPT-4o");
    model.id = "/leading";
    EXPECT_EQ(model.providerName(), "");

    // The third member is the modality. A model counts as text when the architecture or its
    // modality is absent, so incomplete catalogue entries are not lost. The comparison minds upper
    // and lower case, so "TEXT->TEXT" does not count.
    const std::pair<std::optional<OpenRouterArchitecture>, bool> cases[] = {
        { std::nullopt, true },
        { OpenRouterArchitecture { "GPT", std::nullopt, std::nullopt }, true },
        { OpenRouterArchitecture { std::nullopt, std::nullopt, "text+image->text" }, true },
        { OpenRouterArchitecture { std::nullopt, std::nullopt, "image->image" }, false },
        { OpenRouterArchitecture { std::nullopt, std::nullopt, "TEXT->TEXT" }, false },
    };
    for (const auto& [architecture, isText] : cases) {
        model.architecture = architecture;
        EXPECT_EQ(model.isTextModel(), isText);
    }
}

TEST(OpenRouterModel, ReadsTheCatalogueWholeOrNotAtAll)
{
    // Carries an unknown member, "extra", which must be skipped, and leaves out the optional
    // description, which must come back as absent.
    const std::string good = R"({"id":"a/b","name":"B","context_length":8192,"extra":1,
        "pricing":{"prompt":"0","completion":"0","image":"0.1"},"architecture":{"modality":"text->text"}})";
    const auto models = decodeOpenRouterModelsResponse(R"({"data":[)" + good + "]}");
    ASSERT_EQ(models.size(), 1u);
    EXPECT_EQ(models[0].contextLength, 8192);
    EXPECT_EQ(models[0].pricing.image, "0.1");
    EXPECT_FALSE(models[0].description);
    EXPECT_TRUE(decodeOpenRouterModelsResponse(R"({"data":[]})").empty());

    // One bad entry spoils the whole list, even after a good one. A required member that is null
    // counts as missing, a price sent as a number or a length of 1.5 as the wrong type. Being
    // optional does not excuse a wrong type either: the description 7 is refused.
    const std::pair<std::string, WireFormatError::Kind> broken[] = {
        { "not json", WireFormatError::Kind::notJson },
        { R"({})", WireFormatError::Kind::missingMember },
        { R"({"data":[)" + good + R"(,{"id":"c","name":"C","context_length":1}]})",
            WireFormatError::Kind::missingMember },
        { R"({"data":[{"id":"c","name":"C","context_length":null,"pricing":{"prompt":"0","completion":"0"}}]})",
            WireFormatError::Kind::missingMember },
        { R"({"data":[{"id":"c","name":"C","context_length":1,"pricing":{"prompt":0,"completion":"0"}}]})",
            WireFormatError::Kind::wrongType },
        { R"({"data":[{"id":"c","name":"C","context_length":1.5,"pricing":{"prompt":"0","completion":"0"}}]})",
            WireFormatError::Kind::wrongType },
        { R"({"data":[{"id":"c","name":"C","context_length":1,"description":7,"pricing":{"prompt":"0","completion":"0"}}]})",
            WireFormatError::Kind::wrongType },
    };
    for (const auto& [document, kind] : broken) {
        SCOPED_TRACE(document);
        // The kind has to be looked at after the throw, which EXPECT_THROW does not allow.
        // ADD_FAILURE reports a document that was read without complaint.
        try {
            decodeOpenRouterModelsResponse(document);
            ADD_FAILURE() << "read";
        } catch (const WireFormatError& error) {
            EXPECT_EQ(error.kind(), kind);
        }
    }
}

TEST(OpenRouterModel, WritesOnlyWhatItHasAndReadsBackEqual)
{
    auto model = modelPriced("0.000001", "0.000002");
    model.contextLength = 4096;
    auto written = toJson(model);
    // Absent optionals are left out and not written as null.
    EXPECT_FALSE(written.contains("description"));
    EXPECT_FALSE(written.contains("architecture"));
    EXPECT_FALSE(written["pricing"].contains("request"));
    EXPECT_EQ(openRouterModelFromJson(written), model);

    // An empty description is a value and differs from none, so it has to survive the round trip.
    model.description = "";
    // The first two members differ in case alone, so the check of "instruct_type" below would
    // notice if they were swapped.
    model.architecture = OpenRouterArchitecture { "Llama3", "llama3", "text->text" };
    written = toJson(model);
    EXPECT_EQ(written["architecture"]["instruct_type"], "llama3");
    const auto readBack = openRouterModelFromJson(written);
    EXPECT_EQ(readBack, model);
    // Equal models must hash alike, or unordered containers would lose them.
    EXPECT_EQ(std::hash<OpenRouterModel> {}(readBack), std::hash<OpenRouterModel> {}(model));
    EXPECT_NE(readBack, modelPriced("0.000001", "0.000002"));
}

TEST(OpenRouterChat, WritesTheRequestAndReadsTheAnswerByTheRules)
{
    const OpenRouterChatRequest request { "m", { { "system", "s" }, { "user", "u" } }, 4096, 0.3 };
    // Both sides are parsed before they are compared, so neither the order of members nor the
    // spacing in the encoded text matters.
    const auto written = nlohmann::json::parse(request.encoded());
    EXPECT_EQ(written,
        nlohmann::json::parse(
            R"({"model":"m","messages":[{"role":"system","content":"s"},{"role":"user","content":"u"}],
                               "max_tokens":4096,"temperature":0.3})"));
    // Limits that are not set are omitted from the request, and an empty message list is still
    // encoded.
    const auto bare = nlohmann::json::parse(OpenRouterChatRequest { "m", {}, std::nullopt, std::nullopt }.encoded());
    EXPECT_FALSE(bare.contains("max_tokens"));
    EXPECT_FALSE(bare.contains("temperature"));

    // The usage holds one count out of several, so the others must come back empty and not as
    // zero.
    const auto answer = OpenRouterChatResponse::decode(
        R"({"choices":[{"message":{"role":"assistant","content":"Hi"},"finish_reason":"length"}],"usage":{"prompt_tokens":3}})");
    ASSERT_EQ(answer.choices.size(), 1u);
    EXPECT_EQ(answer.choices[0].finishReason, "length");
    EXPECT_EQ(answer.usage->promptTokens, 3);
    EXPECT_FALSE(answer.usage->completionTokens);
    // An answer needs choices, and a message needs content as text: null is refused just like a
    // missing member.
    for (const auto* broken : { R"({"id":"x"})", R"({"choices":[{"message":{"role":"assistant","content":null}}]})",
             R"({"choices":[{"message":{"role":"assistant"}}]})" }) {
        SCOPED_TRACE(broken);
        EXPECT_THROW(OpenRouterChatResponse::decode(broken), WireFormatError);
    }
}

TEST(OpenRouterReplies, ReadTheErrorWhetherItsCodeIsANumberOrAText)
{
    // The message is found whether the code is a number or a text. A missing error, a message of
    // the wrong type or an empty body gives no message and does not throw, since this runs on
    // replies that have already failed.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        { R"({"error":{"message":"Bad request","code":400}})", "Bad request" },
        { R"({"error":{"message":"Bad request","code":"bad_request"}})", "Bad request" },
        { R"({"error":{"code":"bad_request"}})", std::nullopt },
        { R"({"error":null})", std::nullopt },
        { R"({"error":{"message":7}})", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& [body, message] : cases) {
        SCOPED_TRACE(body);
        EXPECT_EQ(OpenRouterErrorResponse::messageIn(body), message);
    }
    // A numeric code is turned into text, so callers deal with one type.
    EXPECT_EQ(OpenRouterErrorResponse::decode(R"({"error":{"code":429}})").error->code, "429");
    // The key is kept exactly as sent, with its spaces; nothing is trimmed at this stage.
    EXPECT_EQ(OpenRouterKeyResponse::decode(R"({"key":" sk-or-1 "})").key, " sk-or-1 ");
    EXPECT_THROW(OpenRouterKeyResponse::decode(R"({"key":null})"), WireFormatError);
}

TEST(ProviderContract, GivesEachErrorAndStatusItsSentence)
{
    using Kind = AIProviderError::Kind;
    // Seconds are cut to whole numbers: 1.9 reads as 1 and 0.4 as 0. With no time, an infinite one
    // or one as large as 1e300, the sentence names no number, since converting a double that does
    // not fit an integer is undefined in C++. An empty detail keeps its prefix, as in "Network
    // error: ".
    const std::pair<AIProviderError, std::string> errors[] = {
        { AIProviderError(Kind::networkError, ""), "Network error: " },
        { AIProviderError::rateLimited(1.9), "Rate limited. Try again in 1 seconds." },
        { AIProviderError::rateLimited(0.4), "Rate limited. Try again in 0 seconds." },
        { AIProviderError::rateLimited(std::nullopt), "Rate limited. Please try again later." },
        { AIProviderError::rateLimited(HUGE_VAL), "Rate limited. Please try again later." },
        { AIProviderError::rateLimited(1e300), "Rate limited. Please try again later." },
        { AIProviderError(Kind::modelNotFound, "x/y"), "Model 'x/y' not found." },
        { AIProviderError(Kind::providerUnavailable, "OpenRouter server error"),
            "Provider unavailable: OpenRouter server error" },
        { AIProviderError(Kind::notConfigured), "AI provider not configured. Please add your API key." },
        { AIProviderError(Kind::invalidAPIKey), "Invalid API key. Please reconnect your account." },
        { AIProviderError(Kind::invalidResponse), "Invalid response from AI provider." },
        { AIProviderError(Kind::timeout), "Request timed out. Please try again." },
    };
    for (const auto& [error, text] : errors)
        EXPECT_EQ(error.errorDescription(), text);

    EXPECT_EQ(AIProviderStatus::available().statusMessage(), "Ready");
    // The reason is shown word for word, so an empty one gives an empty message and no default
    // sentence.
    EXPECT_EQ(AIProviderStatus::notConfigured("").statusMessage(), "");
    EXPECT_EQ(AIProviderStatus::rateLimited(30).statusMessage(), "Rate limited. Try again in 30 seconds.");
    // An unknown waiting time is not the same as a wait of zero.
    EXPECT_NE(AIProviderStatus::rateLimited(std::nullopt), AIProviderStatus::rateLimited(0));
    EXPECT_EQ(AIProviderStatus::rateLimited(std::nullopt), AIProviderStatus::rateLimited(std::nullopt));
    EXPECT_FALSE(AIProviderStatus::unavailable("x").isAvailable());
    EXPECT_TRUE(AIProviderStatus::available().isAvailable());

    EXPECT_EQ(aiProviderIdentifier("openrouter"), AIProviderIdentifier::openRouter);
    EXPECT_EQ(aiProviderIdentifier("apple-intelligence"), AIProviderIdentifier::appleIntelligence);
    // Identifiers must match exactly; a different case, a hyphen or the display name is not
    // recognised.
    for (const auto* other : { "OpenRouter", "open-router", "Apple Intelligence", "" })
        EXPECT_FALSE(aiProviderIdentifier(other)) << other;
}

TEST(WireFormatError, NamesTheMemberThatIsMissingOrOfTheWrongType)
{
    using Kind = WireFormatError::Kind;
    const std::pair<WireFormatError, const char*> cases[] = {
        { WireFormatError(Kind::notJson, "ignored"),
            "The data couldn't be read because it isn't in the correct format." },
        { WireFormatError(Kind::missingMember, "choices"),
            "The data couldn't be read because it is missing: \"choices\"." },
        { WireFormatError(Kind::wrongType, "created"),
            "The data couldn't be read because \"created\" has the wrong type." },
    };
    for (const auto& [error, description] : cases) {
        SCOPED_TRACE(description);
        // what() returns a char pointer, so EXPECT_EQ would compare addresses and not the text.
        EXPECT_STREQ(error.what(), description);
    }
    EXPECT_EQ(WireFormatError(Kind::wrongType, "created").kind(), Kind::wrongType);
}

} // namespace
