/*
 * Tests the engine that passes a dictated text and a persona's instruction to one of two rewriting
 * providers and cleans the answer. The fixture's rig supplies the settings and records
 * notifications and sounds, while two fakes stand for OpenRouter and the on-device model and
 * record the requests they get. A test sets the chosen provider and how its fake behaves, calls
 * process, then compares the returned text with lastError, isProcessing, the log and what the rig
 * recorded. Whatever goes wrong, the user's own words have to come back.
 */
#include "TessivarCore/Rewriting/PersonasEngine.h"

#include <memory>
#include <stdexcept>

#include <QCoreApplication>
#include <QCoroTask>

#include <gtest/gtest.h>

#include "Support/FakeRewriteProvider.h"
#include "Support/LogRecorder.h"
#include "Support/PersonasEngineRig.h"
#include "TessivarCore/Rewriting/AIProviderError.h"
#include "TessivarCore/Rewriting/OpenRouter/OpenRouterProvider.h"

namespace {

using tessivar::AIProviderError;
using tessivar::AIProviderStatus;
using tessivar::Persona;
using tessivar::PersonasEngine;
using tessivar::PersonasError;
using testing_support::FakeRewriteProvider;

// The varying part is the instruction; id and name stay the same. An empty instruction is
// accepted, and a test uses it for a persona that has nothing to ask.
Persona personaWith(std::string instruction)
{
    return Persona { "mine", "Mine", std::move(instruction), std::nullopt, false };
}

// The rig and both fakes are declared before the engine because makeEngine uses them, and as
// members go in reverse order, the engine is destroyed first.
class PersonasEngineTest : public testing::Test {
protected:
    std::string process(std::string text, std::optional<Persona> persona = Persona::cleanup())
    {
        // Blocks until the rewrite has ended, while the event loop keeps running so that the
        // coroutine can go on.
        auto result = QCoro::waitFor(engine->processTranscription(std::move(text), std::move(persona)));
        // Gives work still queued in the event loop a few turns, so that checks on notifications,
        // sounds and observers see it done.
        for (int turn = 0; turn < 5; ++turn)
            QCoreApplication::processEvents();
        return result;
    }

    testing_support::PersonasEngineRig rig;
    std::shared_ptr<FakeRewriteProvider> openRouter = std::make_shared<FakeRewriteProvider>("openrouter");
    std::shared_ptr<FakeRewriteProvider> onDevice = std::make_shared<FakeRewriteProvider>("apple-intelligence");
    std::unique_ptr<PersonasEngine> engine = rig.makeEngine(openRouter, onDevice);
    testing_support::LogRecorder log;
};

TEST_F(PersonasEngineTest, CleansOnePairOfWrappingMarksAndTheWhiteSpaceAroundIt)
{
    const std::pair<std::string, std::string> cases[] = {
        { " \n\u201CHello there.\u201D \n", "Hello there." },
        { "'Hello'", "Hello" },
        { "\u2018Hello\u2019", "Hello" },
        { "\"one\" and \"two\"", "one\" and \"two" },
        { "\u201CMixed\"", "\u201CMixed\"" },
        { "\"", "" },
        { "\" \"inner\" \"", "\"inner\"" },
        { "\u3000Plain text\u00A0", "Plain text" },
        { "\"e\u0301\"", "e\u0301" },
    };
    for (const auto& [answer, cleaned] : cases) {
        SCOPED_TRACE(answer);
        EXPECT_EQ(PersonasEngine::cleanPersonaResponse(answer), cleaned);
    }
}

TEST_F(PersonasEngineTest, RewritesWithTheDictationsOwnPersonaAndLeavesTheSelectionAlone)
{
    // The selected persona differs on purpose from the one handed to process, so a rewrite that
    // used the selection would send the wrong instruction.
    rig.state.selectedPersonaId = "professional";
    rig.state.selectedAIProviderId = "openrouter";
    rig.state.selectedOpenRouterModelId = "openai/gpt-4o";
    openRouter->answer = "  \"Dear team, the report is ready.\"\n";
    int selectionWrites = 0;
    // The returned handle is kept for as long as changes are to be counted. Observing does not
    // report the present value, so the counter stays at zero unless something writes.
    auto watching = rig.state.selectedPersonaId.observe([&](const auto&) { ++selectionWrites; });
    std::vector<bool> processing;
    auto flag = engine->isProcessing.observe([&](bool value) { processing.push_back(value); });

    // The answer arrives with spaces, quotes and a line break, so this also shows that replies go
    // through cleanPersonaResponse.
    EXPECT_EQ(process("the report is ready", personaWith("Write it as a letter.")), "Dear team, the report is ready.");

    ASSERT_EQ(openRouter->requests.size(), 1u);
    EXPECT_EQ(openRouter->requests[0].instruction, "Write it as a letter.");
    EXPECT_EQ(openRouter->requests[0].text, "the report is ready");
    EXPECT_EQ(openRouter->requests[0].modelId, "openai/gpt-4o");
    EXPECT_EQ(selectionWrites, 0);
    EXPECT_EQ(rig.state.selectedPersonaId.get(), "professional");
    // The flag goes up once and down once. A second pair, or a flag left up, would make a progress
    // display flicker or hang.
    EXPECT_EQ(processing, (std::vector<bool> { true, false }));
    EXPECT_FALSE(engine->lastError.get());
    EXPECT_TRUE(rig.posted->posted.empty());
    EXPECT_TRUE(rig.played->played.empty());
}

TEST_F(PersonasEngineTest, MakesNoRewriteWithoutTextOrInstruction)
{
    // The first row fails on its text although its persona is usable; the others have text but no
    // instruction, with no persona at all or with an empty one.
    const std::tuple<std::string, std::optional<Persona>, std::string> cases[] = {
        { "", Persona::cleanup(), "Empty input text, returning as-is" },
        { "some words", std::nullopt, "No instruction selected" },
        { "some words", personaWith(""), "No instruction selected" },
    };
    // Set beforehand so that the test can tell an error left alone from one that was cleared.
    engine->lastError = PersonasError(PersonasError::Kind::inferenceTimeout);
    std::vector<bool> processing;
    auto flag = engine->isProcessing.observe([&](bool value) { processing.push_back(value); });
    for (const auto& [text, persona, line] : cases) {
        SCOPED_TRACE(line);
        EXPECT_EQ(process(text, persona), text);
        // Skipped rewrites are logged as errors, yet the user gets no notification and no sound,
        // as the checks below show.
        EXPECT_TRUE(log.contains(platform::LogLevel::error, "[PersonasEngine] " + line));
    }
    EXPECT_TRUE(processing.empty());
    EXPECT_TRUE(engine->lastError.get()) << "not cleared when no rewrite starts";
    EXPECT_TRUE(openRouter->requests.empty());
    EXPECT_TRUE(onDevice->requests.empty());
    EXPECT_TRUE(rig.posted->posted.empty());
    EXPECT_TRUE(rig.played->played.empty());
}

TEST_F(PersonasEngineTest, OnlyTheExactOpenRouterIdentifierSelectsOpenRouter)
{
    // Anything but the exact text "openrouter" goes to the on-device model: a different case, an
    // unknown name and no selection at all.
    const std::pair<std::optional<std::string>, bool> cases[] = {
        { "openrouter", true },
        { "OpenRouter", false },
        { "apple-intelligence", false },
        { std::nullopt, false },
        { "something else", false },
    };
    for (const auto& [identifier, throughOpenRouter] : cases) {
        SCOPED_TRACE(identifier.value_or("(none)"));
        // The fakes serve all rows and keep their requests, so the counts have to start again from
        // zero.
        openRouter->requests.clear();
        onDevice->requests.clear();
        rig.state.selectedAIProviderId = identifier;
        // Only an empty text skips the rewrite, so a single space is sent to the provider.
        EXPECT_EQ(process(" "), "rewritten") << "a single space is text like any other";
        EXPECT_EQ(openRouter->requests.size(), throughOpenRouter ? 1u : 0u);
        EXPECT_EQ(onDevice->requests.size(), throughOpenRouter ? 0u : 1u);
    }
}

// One way for a rewrite to fail and what must be seen afterwards. The status is what the provider
// reports beforehand, failure is what it throws when asked, and answer counts when failure is
// empty.
struct FallbackCase {
    std::string name;
    std::string providerId;
    AIProviderStatus status = AIProviderStatus::available();
    std::exception_ptr failure;
    std::string answer = "rewritten";
    // Kept apart from body because the engine's error and the notification word the same failure
    // differently.
    std::string lastError;
    std::string body;
};

TEST_F(PersonasEngineTest, EveryFailureDeliversTheRawTextAndTellsTheUser)
{
    // The generic parameter keeps the exact type of the error, which matters because
    // AIProviderError and other exceptions lead to different notifications.
    const auto failing = [](auto error) { return std::make_exception_ptr(error); };
    const std::string invalid = "Invalid response from AI provider.";
    const auto ready = AIProviderStatus::available();
    const std::string keyring(tessivar::OpenRouterProvider::keyringUnavailableReason);
    // Three kinds of failure are mixed here: a provider that is not ready, one that throws, and an
    // answer with nothing left after cleaning, such as "\"\"", which is treated as an invalid
    // response. For OpenRouter, a known provider error is shown by its own sentence, while another
    // exception, like "connection refused", is wrapped in "OpenRouter processing failed: ... Used
    // raw transcription." The on-device failures get that last sentence too, except when the model
    // is missing.
    const FallbackCase cases[] = {
        { "on-device model missing", "apple-intelligence", AIProviderStatus::unavailable("no model server"), {}, "",
            "Apple Intelligence is not available on this system.",
            "Apple Intelligence is not available on this system." },
        { "on-device model threw", "apple-intelligence", ready, failing(std::runtime_error("context too long")), "",
            "Persona processing failed: context too long",
            "Persona processing failed: context too long. Used raw transcription." },
        { "on-device answer empty", "apple-intelligence", ready, {}, " \n ", "Persona processing failed: " + invalid,
            "Persona processing failed: Invalid response from AI provider. Used raw transcription." },
        { "not connected", "openrouter", AIProviderStatus::notConfigured("Connect your OpenRouter account"), {}, "",
            "Persona processing failed: OpenRouter not connected. Please connect in Settings.",
            "OpenRouter not connected. Please connect in Settings." },
        { "keyring locked", "openrouter", AIProviderStatus::unavailable(keyring), {}, "",
            "Persona processing failed: " + keyring, keyring },
        { "rate limited", "openrouter", ready, failing(AIProviderError::rateLimited(std::nullopt)), "",
            "Persona processing failed: Rate limited. Please try again later.",
            "Rate limited. Please try again later." },
        { "answer only quotation marks", "openrouter", ready, {}, "\"\"", "Persona processing failed: " + invalid,
            invalid },
        { "transport failed", "openrouter", ready, failing(std::runtime_error("connection refused")), "",
            "Persona processing failed: connection refused",
            "OpenRouter processing failed: connection refused. Used raw transcription." },
    };
    // The whole table runs twice, because the setting may silence the sound but must not hold back
    // the notification.
    for (const bool soundFeedback : { true, false }) {
        rig.state.soundFeedbackEnabled = soundFeedback;
        for (const auto& example : cases) {
            SCOPED_TRACE(example.name + (soundFeedback ? " with sound" : " without sound"));
            auto& provider = example.providerId == "openrouter" ? openRouter : onDevice;
            provider->status = example.status;
            provider->failure = example.failure;
            provider->answer = example.answer;
            rig.state.selectedAIProviderId = example.providerId;
            // Cleared for each case so that exactly one notification per failure can be required.
            rig.posted->posted.clear();
            rig.played->played.clear();

            EXPECT_EQ(process("raw words"), "raw words");

            // Has to stop the test when no error is set, as the next line dereferences the
            // optional.
            ASSERT_TRUE(engine->lastError.get());
            EXPECT_EQ(engine->lastError.get()->errorDescription(), example.lastError);
            ASSERT_EQ(rig.posted->posted.size(), 1u);
            EXPECT_EQ(rig.posted->posted[0].title, "Persona not applied");
            EXPECT_EQ(rig.posted->posted[0].identifier, "persona-fallback");
            EXPECT_EQ(rig.posted->posted[0].body, example.body);
            EXPECT_EQ(
                rig.played->played, soundFeedback ? std::vector<std::string> { "Basso" } : std::vector<std::string> {});
            // The flag must also drop on the failing paths, not just after a successful rewrite.
            EXPECT_FALSE(engine->isProcessing.get());
            provider->status = AIProviderStatus::available();
            provider->failure = nullptr;
            provider->answer = "rewritten";
        }
    }
}

TEST_F(PersonasEngineTest, EachProviderKeepsItsOwnModelAndLogLinesOnTheOnePath)
{
    struct Case {
        std::string providerId;
        // Empty for the on-device model, whose request must carry no model id.
        std::optional<std::string> modelId;
        std::string name, unavailable;
    };
    const Case cases[] = {
        { "openrouter", "openai/gpt-4o", "OpenRouter", "OpenRouter not configured" },
        { "apple-intelligence", std::nullopt, "Apple Intelligence", "Apple Intelligence not available" },
    };
    // Set for both rows, so the on-device row shows that the OpenRouter model does not leak into
    // the other provider's request.
    rig.state.selectedOpenRouterModelId = "openai/gpt-4o";
    for (const auto& example : cases) {
        SCOPED_TRACE(example.providerId);
        // References to the fixture's pointers: the provider that should get the requests, and the
        // one that should get none, even as a fallback after a failure.
        auto& asked = example.providerId == "openrouter" ? openRouter : onDevice;
        auto& other = example.providerId == "openrouter" ? onDevice : openRouter;
        rig.state.selectedAIProviderId = example.providerId;
        openRouter->requests.clear();
        onDevice->requests.clear();

        EXPECT_EQ(process("raw words"), "rewritten");
        ASSERT_EQ(asked->requests.size(), 1u);
        EXPECT_EQ(asked->requests[0].modelId, example.modelId);
        EXPECT_TRUE(
            log.contains(platform::LogLevel::info, "[PersonasEngine] " + example.name + " processing successful"));

        // From here on the provider is ready but throws. The request still reaches it and is
        // recorded, which matters for the count below.
        asked->failure = std::make_exception_ptr(std::runtime_error("boom"));
        EXPECT_EQ(process("raw words"), "raw words");
        EXPECT_TRUE(log.contains(platform::LogLevel::error, "[PersonasEngine] " + example.name + " failed: boom"));

        // The failure stays set while the status changes. The log names the unavailability and not
        // "boom", so the status is checked before anything is sent.
        asked->status = AIProviderStatus::unavailable("gone");
        EXPECT_EQ(process("raw words"), "raw words");
        EXPECT_TRUE(log.contains(platform::LogLevel::error, "[PersonasEngine] " + example.unavailable));
        // Three texts were processed but two requests made: one answered, one that threw, and none
        // for the unavailable provider.
        EXPECT_EQ(asked->requests.size(), 2u) << "an unavailable provider is not asked to rewrite";
        EXPECT_TRUE(other->requests.empty());

        asked->failure = nullptr;
        asked->status = AIProviderStatus::available();
    }
}

TEST(PersonasError, GivesEachKindItsSentenceAndSuggestion)
{
    using Kind = PersonasError::Kind;
    struct Case {
        PersonasError error;
        const char* description;
        const char* suggestion;
    };
    // The detail, here "offline", becomes part of the first kind's description; the other kinds
    // have fixed sentences. A suggestion always exists, and it tells the user either what to
    // change or that the original text is used.
    const Case cases[] = {
        { PersonasError(Kind::inferenceFailed, "offline"), "Persona processing failed: offline",
            "The original transcription will be used." },
        { PersonasError(Kind::requiresMacOS26), "Personas require macOS 26 or later.",
            "Update to macOS 26 to use AI-powered personas." },
        { PersonasError(Kind::appleIntelligenceUnavailable), "Apple Intelligence is not available on this system.",
            "Enable Apple Intelligence in System Settings or upgrade your Mac." },
        { PersonasError(Kind::inferenceTimeout), "Persona processing timed out.",
            "The original transcription will be used." },
    };
    for (const auto& [error, description, suggestion] : cases) {
        SCOPED_TRACE(description);
        EXPECT_EQ(error.errorDescription(), description);
        EXPECT_EQ(error.recoverySuggestion(), suggestion);
    }
    // Errors are equal when kind and detail both match, so the same kind with another detail is a
    // different error.
    EXPECT_EQ(PersonasError(Kind::inferenceFailed, "offline"), PersonasError(Kind::inferenceFailed, "offline"));
    EXPECT_FALSE(PersonasError(Kind::inferenceFailed, "offline") == PersonasError(Kind::inferenceFailed, "later"));
}

} // namespace
