// The package's own DownloadUtils and URL session.
#include <mutex>

#include "Orvanta/Hub/DownloadUtils.h"
#include "Orvanta/Hub/ModelRegistry.h"
#include "Platform/Inference/DefaultHub.h"
#include "Platform/Inference/PublishedModels.h"

namespace orvanta {

std::shared_ptr<platform::UrlSession> DownloadUtils::sharedSession()
{
    static const std::shared_ptr<platform::UrlSession> session = [] {
        const auto proxy = ModelRegistry::configureProxySettings();
        auto upstream = std::make_shared<platform::UrlSession>(platform::UrlSession::Configuration { proxy, {} });
        auto hub = std::make_shared<platform::DefaultHub>(platform::DefaultHub::Configuration {
            .table = platform::PublishedModels::standard(),
            .origin = std::string(ModelRegistry::builtInOrigin),
            .upstreamBase = platform::DefaultHub::upstreamBaseFromEnvironment(),
            .upstream = std::move(upstream),
            .isActive = [] { return ModelRegistry::usesBuiltInOrigin(); },
        });
        return std::make_shared<platform::UrlSession>(platform::UrlSession::Configuration { proxy, std::move(hub) });
    }();
    return session;
}

DownloadUtils& DownloadUtils::shared()
{
    static DownloadUtils instance(
        { .session = sharedSession(), .loadModel = platform::CompiledModel::load, .sleep = sleepFor });
    return instance;
}

} // namespace orvanta
