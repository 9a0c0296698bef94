/*
 * Rewrites a dictation by a persona's instruction and hands back the raw text when the provider is
 * unavailable or its rewrite fails. processTranscription takes a snapshot of the settings and
 * picks a backend; each backend only fills in a Route, and rewrite does the shared work of
 * checking the status, asking the provider and cleaning the answer. A refusal or failure goes
 * through fallBack, which publishes the error and alerts the user. After a wait, members are
 * touched only if the shared alive flag still holds.
 */
#include "TessivarCore/Rewriting/PersonasEngine.h"

#include <array>
#include <utility>

#include "Platform/Base/UnicodeText.h"
#include "TessivarCore/CoreLog.h"
#include "TessivarCore/Rewriting/AIProviderError.h"
#include "TessivarCore/Rewriting/AIProviderProtocol.h"
#include "TessivarCore/Rewriting/Keychain/KeychainService.h"
#include "TessivarCore/Rewriting/OnDevice/AppleIntelligenceHelper.h"
#include "TessivarCore/Rewriting/OpenRouter/OpenRouterModelCache.h"
#include "TessivarCore/Rewriting/OpenRouter/OpenRouterNetworkService.h"
#include "TessivarCore/Rewriting/OpenRouter/OpenRouterProvider.h"
#include "TessivarCore/Services/Diagnostics.h"
#include "TessivarCore/Services/NotificationManager.h"
#include "TessivarCore/Services/SoundManager.h"
#include "TessivarCore/State/AppState.h"

namespace tessivar {
namespace {

constexpr std::string_view category = "PersonasEngine";
constexpr std::string_view fallbackTitle = "Persona not applied";
constexpr std::string_view fallbackIdentifier = "persona-fallback";
constexpr std::string_view openRouterProviderId = "openrouter";
constexpr std::string_view modelMissingTitle = "Persona model unavailable";
constexpr std::string_view modelMissingIdentifier = "persona-model-missing";

const platform::Logger logger = coreLogger(category, "[PersonasEngine] ");

// "<lead><description>. Used raw transcription.", without doubling the
// description's own full stop.
std::string usedRawTranscription(std::string_view lead, std::string description)
{
    // With the lead "OpenRouter processing failed: " and the description "Timed out." the result
    // is "OpenRouter processing failed: Timed out. Used raw transcription."
    if (description.ends_with('.'))
        description.pop_back();
    return std::string(lead) + description + ". Used raw transcription.";
}

// A rewrite that came back empty would replace the dictation with nothing.
void refuseEmpty(const std::string& cleaned)
{
    // Thrown inside rewrite's try block, so an empty answer takes the same way out as a provider's
    // own error.
    if (cleaned.empty())
        throw AIProviderError(AIProviderError::Kind::invalidResponse);
}

QCoro::Task<AIProviderStatus> statusOf(std::shared_ptr<AIProviderProtocol> provider)
{
    // A missing provider becomes an ordinary unavailable status, so rewrite takes the refusal path
    // and does not dereference the null pointer.
    if (!provider)
        co_return AIProviderStatus::notConfigured("No provider");
    auto checking = provider->getStatus();
    auto result = co_await checking;
    co_return result;
}

// What the user is told when a provider cannot be asked now.
struct Refusal {
    PersonasError error;
    std::string body;
};

Refusal onDeviceRefusal(const AIProviderStatus&)
{
    return { PersonasError(PersonasError::Kind::appleIntelligenceUnavailable),
        "Apple Intelligence is not available on this system." };
}

Refusal openRouterRefusal(const AIProviderStatus& status)
{
    // A key behind a locked keyring is no reason to connect again.
    std::string body = status.kind == AIProviderStatus::Kind::notConfigured
        ? std::string("OpenRouter not connected. Please connect in Settings.")
        : status.statusMessage();
    return { PersonasError(PersonasError::Kind::inferenceFailed, body), body };
}

// Why a rewrite came to nothing; a provider's own error brings a sentence
// written for the user.
struct Failure {
    std::string description;
    // Decides, together with the route's own flag, whether the description stands alone as the
    // notice.
    bool fromProvider = false;
};

} // namespace

// Everything in which the two backends differ, so that rewrite needs no branch on which one it
// serves. The text views are filled from string literals and therefore stay valid across the
// waits.
struct PersonasEngine::Route {
    std::shared_ptr<AIProviderProtocol> provider;
    std::string_view name; // "<name> processing successful", "<name> failed: ..."
    std::string_view unavailableLine;
    std::optional<std::string> modelId;
    Refusal (*refusal)(const AIProviderStatus&);
    std::string_view failureLead; // "<lead><description>. Used raw transcription."
    bool providerErrorsSpeakForThemselves = false; // their sentence is the whole notice

    // For a provider error "No credit left." the OpenRouter route returns that sentence alone,
    // while the on-device route puts its lead before it and says that the raw text was used.
    // Errors of other types get the long form on both routes.
    std::string failureBody(const Failure& failure) const
    {
        if (failure.fromProvider && providerErrorsSpeakForThemselves)
            return failure.description;
        return usedRawTranscription(failureLead, failure.description);
    }
};

PersonasEngine::Dependencies PersonasEngine::Dependencies::real()
{
    Dependencies dependencies;
    dependencies.notifications = &NotificationManager::shared();
    dependencies.sounds = &SoundManager::shared();
    // The notice captures nothing, so it holds no reference to an engine that might be destroyed
    // before it is called.
    dependencies.openRouter = std::make_shared<OpenRouterProvider>(KeychainService::shared(),
        OpenRouterModelCache::shared(), std::make_shared<OpenRouterNetworkService>(), [](std::string message) {
            NotificationManager::shared().sendNotification(
                std::string(modelMissingTitle), std::move(message), std::string(modelMissingIdentifier));
        });
    dependencies.onDevice = std::make_shared<AppleIntelligenceProvider>();
    return dependencies;
}

PersonasEngine::PersonasEngine(AppState& appState, Dependencies dependencies)
    : m_appState(appState)
    , m_dependencies(std::move(dependencies))
{
    logger.info("Initialized (multi-provider backend)");
}

PersonasEngine::~PersonasEngine()
{
    *m_alive = false;
}

QCoro::Task<std::string> PersonasEngine::processTranscription(std::string text, std::optional<Persona> persona)
{
    logger.info("Starting persona processing");
    // Both early returns come before any published value changes: isProcessing does not flicker
    // and an earlier lastError stays.
    if (text.empty()) {
        logger.error("Empty input text, returning as-is");
        co_return text;
    }
    std::string instruction = persona ? persona->instruction : std::string();
    if (instruction.empty()) {
        logger.error("No instruction selected");
        co_return text;
    }
    // Read once before the first wait, so a setting changed during the rewrite takes effect with
    // the next dictation.
    const Settings settings { m_appState.selectedAIProviderId.get(), m_appState.selectedOpenRouterModelId.get(),
        m_appState.soundFeedbackEnabled.get() };
    isProcessing = true;
    // An error from an earlier dictation must not outlive the start of this one.
    lastError = std::nullopt;

    const auto alive = m_alive;
    const bool throughOpenRouter = settings.providerId == openRouterProviderId;
    auto rewriting = throughOpenRouter
        ? processWithOpenRouter(std::move(text), std::move(instruction), settings)
        : processWithAppleIntelligence(std::move(text), std::move(instruction), settings);
    std::string result = co_await rewriting;
    // The engine may have been destroyed during the rewrite; the caller still gets the text, but
    // the published value no longer exists.
    if (*alive)
        isProcessing = false;
    co_return result;
}

// Not a coroutine itself: it fills in the route and returns the task of rewrite, which takes its
// arguments by value and so keeps them through its waits. The chosen OpenRouter model has no
// meaning here, hence the empty model id.
QCoro::Task<std::string> PersonasEngine::processWithAppleIntelligence(
    std::string text, std::string instruction, Settings settings)
{
    Route route { .provider = m_dependencies.onDevice,
        .name = "Apple Intelligence",
        .unavailableLine = "Apple Intelligence not available",
        .modelId = std::nullopt,
        .refusal = onDeviceRefusal,
        .failureLead = "Persona processing failed: ",
        .providerErrorsSpeakForThemselves = false };
    return rewrite(std::move(route), std::move(text), std::move(instruction), settings.soundFeedback);
}

QCoro::Task<std::string> PersonasEngine::processWithOpenRouter(
    std::string text, std::string instruction, Settings settings)
{
    Route route { .provider = m_dependencies.openRouter,
        .name = "OpenRouter",
        .unavailableLine = "OpenRouter not configured",
        .modelId = settings.modelId,
        .refusal = openRouterRefusal,
        .failureLead = "OpenRouter processing failed: ",
        .providerErrorsSpeakForThemselves = true };
    return rewrite(std::move(route), std::move(text), std::move(instruction), settings.soundFeedback);
}

// Yields either the cleaned rewrite or the original text. An unavailable provider and a failed
// rewrite are reported through fallBack rather than thrown to the caller.
QCoro::Task<std::string> PersonasEngine::rewrite(
    Route route, std::string text, std::string instruction, bool soundFeedback)
{
    const auto alive = m_alive;
    auto checking = statusOf(route.provider);
    const AIProviderStatus status = co_await checking;
    // Ends quietly with the raw text, since the error and the notice would both need members of
    // the engine.
    if (!*alive)
        co_return text;
    if (!status.isAvailable()) {
        logger.error(route.unavailableLine);
        auto [error, body] = route.refusal(status);
        fallBack(std::move(error), soundFeedback, std::move(body));
        co_return text;
    }
    std::optional<Failure> failure;
    try {
        // Text and instruction are passed without a move, because the original text is still
        // needed as the result if the rewrite fails.
        auto rewriting = route.provider->rewriteText(text, instruction, route.modelId);
        const std::string answer = co_await rewriting;
        std::string cleaned = cleanPersonaResponse(answer);
        refuseEmpty(cleaned);
        logger.info(std::string(route.name) + " processing successful");
        // No alive check is needed on success, as only locals are used after the wait.
        co_return cleaned;
    } catch (const AIProviderError& error) {
        // This also catches the refusal of an empty answer, which therefore counts as coming from
        // the provider.
        failure = Failure { error.errorDescription(), true };
    } catch (...) {
        failure = Failure { describeFailure(std::current_exception()) };
    }
    logger.error(std::string(route.name) + " failed: " + failure->description);
    // Only the report depends on the engine; the raw text is returned either way.
    if (*alive)
        fallBack(PersonasError(PersonasError::Kind::inferenceFailed, failure->description), soundFeedback,
            route.failureBody(*failure));
    co_return text;
}

// Records the error first, then plays the sound if the setting allows it. A null sound or
// notification service is skipped, so an engine can run without either.
void PersonasEngine::fallBack(PersonasError error, bool soundFeedback, std::string body)
{
    lastError = std::move(error);
    if (soundFeedback && m_dependencies.sounds)
        m_dependencies.sounds->playError();
    if (m_dependencies.notifications)
        m_dependencies.notifications->sendNotification(
            std::string(fallbackTitle), std::move(body), std::string(fallbackIdentifier));
}

// Removes one pair of quotation marks around the whole answer, and the white space outside and
// inside it. Opening and closing must belong to the same pair: a text that starts with a double
// quote and ends with a single one is left as it is, apart from the trimming.
std::string PersonasEngine::cleanPersonaResponse(std::string_view response)
{
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> wrappingMarks { {
        { "\"", "\"" },
        { "\u201C", "\u201D" },
        { "'", "'" },
        { "\u2018", "\u2019" },
    } };
    std::string text = platform::trimmed(response);
    for (const auto& [opening, closing] : wrappingMarks) {
        if (!text.starts_with(opening) || !text.ends_with(closing))
            continue;
        const size_t characters = platform::characterCount(text);
        // A lone straight quote matches as both opening and closing mark. It has no content, and
        // the empty result makes rewrite fall back to the raw text.
        if (characters < 2)
            return {};
        const std::string withoutLast = platform::characterPrefix(text, characters - 1);
        // Counting is by character but cutting is by byte, and a curly quote takes three bytes in
        // UTF-8. For “Hi” the count is 4, the first three characters fill 5 bytes, and dropping
        // the 3 bytes of the opening mark leaves Hi.
        const size_t firstLength = platform::characterPrefix(text, 1).size();
        return platform::trimmed(std::string_view(withoutLast).substr(firstLength));
    }
    return text;
}

} // namespace tessivar
