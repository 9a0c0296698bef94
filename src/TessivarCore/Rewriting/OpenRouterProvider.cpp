/*
 * Runs a rewrite as a chain of waits: read the key, pick a model the catalogue knows, send the
 * chat completion. Availability and status ask only whether a key exists and do not touch the
 * catalogue or the network. The provider may be destroyed during a wait, so the chain works on
 * local copies and checks the shared alive flag before using members again.
 */
#include "TessivarCore/Rewriting/OpenRouterProvider.h"

#include "TessivarCore/CoreLog.h"
#include "TessivarCore/Rewriting/AIProviderError.h"
#include "TessivarCore/Rewriting/KeychainServiceProtocol.h"
#include "TessivarCore/Rewriting/OpenRouterModelCache.h"
#include "TessivarCore/Rewriting/OpenRouterNetworkService.h"

namespace tessivar {
namespace {

using platform::LogLevel;

constexpr std::string_view category = "OpenRouterProvider";
const std::string keychainProviderId = "openrouter";

void log(LogLevel level, std::string_view message)
{
    coreLog(level, category, "[OpenRouterProvider] " + std::string(message));
}

} // namespace

OpenRouterProvider::OpenRouterProvider(KeychainServiceProtocol& keychain, OpenRouterModelCache& catalogue,
    std::shared_ptr<OpenRouterNetworkService> network)
    : m_keychain(keychain)
    , m_catalogue(catalogue)
    , m_network(std::move(network))
{
}

// Suspended coroutines own a share of this flag, so they can still read it after the provider is
// gone.
OpenRouterProvider::~OpenRouterProvider()
{
    *m_alive = false;
}

QCoro::Task<bool> OpenRouterProvider::isAvailable()
{
    auto asking = m_keychain.hasAPIKey(keychainProviderId);
    auto result = co_await asking;
    co_return result;
}

QCoro::Task<AIProviderStatus> OpenRouterProvider::getStatus()
{
    auto asking = m_keychain.hasAPIKey(keychainProviderId);
    const bool hasKey = co_await asking;
    co_return hasKey ? AIProviderStatus::available()
                     : AIProviderStatus::notConfigured("Connect your OpenRouter account");
}

QCoro::Task<std::string> OpenRouterProvider::rewriteText(
    std::string text, std::string instruction, std::optional<std::string> modelId)
{
    // Copied while the members are certain to exist; the code after the waits relies on these two
    // locals.
    const auto alive = m_alive;
    auto network = m_network;
    auto reading = m_keychain.getAPIKey(keychainProviderId);
    const auto apiKey = co_await reading;
    if (!apiKey) {
        log(LogLevel::error, "No API key configured");
        throw AIProviderError(AIProviderError::Kind::notConfigured);
    }
    // The next step reads the catalogue through this object, which may have been destroyed while
    // the key was read.
    if (!*alive)
        throw AIProviderError(AIProviderError::Kind::providerUnavailable, "OpenRouter provider is gone");
    auto resolving = resolveModelId(std::move(modelId));
    const std::string model = co_await resolving;
    log(LogLevel::info, "Processing text with model: " + model);
    // The key, model, texts and service are all held by this coroutine, so the request no longer
    // depends on the provider.
    auto completing = network->chatCompletion(*apiKey, model, std::move(instruction), std::move(text));
    auto result = co_await completing;
    co_return result;
}

QCoro::Task<std::string> OpenRouterProvider::resolveModelId(std::optional<std::string> requested)
{
    if (requested) {
        // A known model is returned at once, without a wait or a refresh.
        if (m_catalogue.model(*requested))
            co_return *requested;
        if (m_catalogue.needsRefresh()) {
            const auto alive = m_alive;
            auto refreshing = m_catalogue.refresh();
            co_await refreshing;
            // The catalogue member is out of reach now, so the answer has to be a constant.
            if (!*alive)
                co_return std::string(defaultFreeModel);
            if (m_catalogue.model(*requested))
                co_return *requested;
        }
        log(LogLevel::error, "Requested model '" + *requested + "' not found, falling back");
    }
    co_return fallbackModel();
}

// Tries the preferred list in order, then the catalogue's first free model, then the default. With
// an empty catalogue the first two steps find nothing and the default, which is also the list's
// first entry, is returned.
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
