/*
 * Answers a rewrite with one chat completion in a fixed order: the key is looked up, the model is
 * settled against the catalogue, and only then is the network asked, so a missing key ends the
 * call before any refresh or request. The status questions rest on the same key lookup. A wait can
 * outlast the provider, so coroutines that need its members afterwards carry a shared alive flag
 * and read it first.
 */
#include "TessivarCore/Rewriting/OpenRouter/OpenRouterProvider.h"

#include "TessivarCore/CoreLog.h"
#include "TessivarCore/Rewriting/AIProviderError.h"
#include "TessivarCore/Rewriting/Keychain/KeychainServiceProtocol.h"
#include "TessivarCore/Rewriting/OpenRouter/OpenRouterModelCache.h"
#include "TessivarCore/Rewriting/OpenRouter/OpenRouterNetworkService.h"

namespace tessivar {
namespace {

constexpr std::string_view category = "OpenRouterProvider";
const std::string keychainProviderId = "openrouter";

const platform::Logger logger = coreLogger(category, "[OpenRouterProvider] ");

} // namespace

OpenRouterProvider::OpenRouterProvider(KeychainServiceProtocol& keychain, OpenRouterModelCache& catalogue,
    std::shared_ptr<OpenRouterNetworkService> network, Notice notice)
    : m_keychain(keychain)
    , m_catalogue(catalogue)
    , m_network(std::move(network))
    , m_notice(std::move(notice))
{
}

OpenRouterProvider::~OpenRouterProvider()
{
    *m_alive = false;
}

QCoro::Task<bool> OpenRouterProvider::isAvailable()
{
    auto asking = getStatus();
    const auto status = co_await asking;
    co_return status.isAvailable();
}

QCoro::Task<AIProviderStatus> OpenRouterProvider::getStatus()
{
    auto looking = m_keychain.lookUpAPIKey(keychainProviderId);
    const auto lookup = co_await looking;
    // Tested before the key, so that a keyring that gave no answer is not reported as an account
    // that was never connected.
    if (lookup.keyringProblem)
        co_return AIProviderStatus::unavailable(std::string(keyringUnavailableReason));
    co_return lookup.key ? AIProviderStatus::available()
                         : AIProviderStatus::notConfigured("Connect your OpenRouter account");
}

QCoro::Task<std::string> OpenRouterProvider::rewriteText(
    std::string text, std::string instruction, std::optional<std::string> modelId)
{
    // Both copies are taken before the first wait, because members cannot be read once the
    // provider is destroyed. The shared pointer also keeps the service alive until the completion
    // returns.
    const auto alive = m_alive;
    auto network = m_network;
    auto reading = m_keychain.lookUpAPIKey(keychainProviderId);
    const auto lookup = co_await reading;
    if (lookup.keyringProblem) {
        logger.error("The keyring could not be asked: " + *lookup.keyringProblem);
        throw AIProviderError(AIProviderError::Kind::providerUnavailable, std::string(keyringUnavailableReason));
    }
    const auto& apiKey = lookup.key;
    if (!apiKey) {
        logger.error("No API key configured");
        throw AIProviderError(AIProviderError::Kind::notConfigured);
    }
    // Settling the model goes through the provider's catalogue, so a destroyed provider has to
    // stop here.
    if (!*alive)
        throw AIProviderError(AIProviderError::Kind::providerUnavailable, "OpenRouter provider is gone");
    auto resolving = resolveModelId(std::move(modelId));
    const std::string model = co_await resolving;
    logger.info("Processing text with model: " + model);
    auto completing = network->chatCompletion(*apiKey, model, std::move(instruction), std::move(text));
    auto result = co_await completing;
    co_return result;
}

QCoro::Task<std::string> OpenRouterProvider::resolveModelId(std::optional<std::string> requested)
{
    if (requested) {
        if (m_catalogue.model(*requested))
            co_return *requested;
        // With a catalogue that needs no refresh, the missing model goes straight to the fallback
        // without a wait.
        if (m_catalogue.needsRefresh()) {
            const auto alive = m_alive;
            auto refreshing = m_catalogue.refresh();
            co_await refreshing;
            if (!*alive)
                co_return std::string(defaultFreeModel);
            if (m_catalogue.model(*requested))
                co_return *requested;
        }
        logger.error("Requested model '" + *requested + "' not found, falling back");
        std::string fallback = fallbackModel();
        // A call that named no model does not pass here, so its fallback brings no notice.
        if (m_notice)
            m_notice("The model " + *requested + " is not in OpenRouter's list of models, so " + fallback
                + " rewrote this dictation. Choose another model in Settings.");
        co_return fallback;
    }
    co_return fallbackModel();
}

// List order decides: if the catalogue lacks the first two entries but has the third and fourth,
// the third is returned. With none of the five, the first free model is taken, and with no free
// model either the constant default still gives the request a name.
std::string OpenRouterProvider::fallbackModel() const
{
    for (const auto id : fallbackModels) {
        if (m_catalogue.model(id))
            return std::string(id);
    }
    const auto free = m_catalogue.freeModels();
    if (!free.empty())
        return free.front().id;
    return std::string(defaultFreeModel);
}

} // namespace tessivar
