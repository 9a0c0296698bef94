// The package's own DownloadUtils and URL session, and the built-in hub over
// a folder on this machine.
#include <mutex>

#include <fmt/format.h>

#include "Orvanta/Hub/DownloadUtils.h"
#include "Orvanta/Hub/ModelRegistry.h"
#include "Platform/Inference/DefaultHub.h"
#include "Platform/Inference/ModelFolderUpstream.h"
#include "Platform/Inference/PublishedModels.h"

namespace orvanta {

std::shared_ptr<platform::URLSession> DownloadUtils::sharedSession()
{
    // A function-local static is built once, on first use, even with several threads calling. The
    // proxy variables are read at that moment, so later changes to them do not reach this session.
    static const std::shared_ptr<platform::URLSession> session = [] {
        const auto proxy = ModelRegistry::configureProxySettings();
        auto upstream = std::make_shared<platform::URLSession>(platform::URLSession::Configuration { proxy, {} });
        // The hub sits between two sessions: the returned one hands requests to it, and it holds
        // the plain session as its upstream. The activity test is a function, so each call sees
        // the override and environment as they are then.
        auto hub = std::make_shared<platform::DefaultHub>(platform::DefaultHub::Configuration {
            .table = platform::PublishedModels::standard(),
            .origin = std::string(ModelRegistry::builtInOrigin),
            .upstreamBase = platform::DefaultHub::upstreamBaseFromEnvironment(),
            .upstream = std::move(upstream),
            .isActive = [] { return ModelRegistry::usesBuiltInOrigin(); },
        });
        return std::make_shared<platform::URLSession>(platform::URLSession::Configuration { proxy, std::move(hub) });
    }();
    return session;
}

DownloadUtils& DownloadUtils::shared()
{
    static DownloadUtils instance(
        { .session = sharedSession(), .loadModel = platform::CompiledModel::load, .sleep = sleepFor });
    return instance;
}

void DownloadUtils::installRepoFromFolder(Repo repo, const std::filesystem::path& folder,
    const std::filesystem::path& directory, const platform::PublishedModels& table, const std::stop_token& stop)
{
    auto upstream = std::make_shared<platform::ModelFolderUpstream>(folder);
    // Runs before anything is written to the target directory.
    upstream->checkSizes(table.upstreamFiles(repo.remotePath()));
    // The origin is the current base address because listRepoFiles builds its addresses from the
    // same value, override included.
    auto hub = std::make_shared<platform::DefaultHub>(platform::DefaultHub::Configuration {
        .table = table,
        .origin = ModelRegistry::baseURL(),
        .upstreamBase = std::string(platform::ModelFolderUpstream::base),
        .upstream = std::make_shared<platform::URLSession>(platform::URLSession::Configuration { {}, upstream }),
        .isActive = {},
    });
    // A separate instance that lives for this call, so the shared one keeps its own session.
    DownloadUtils fromFolder(
        { .session = std::make_shared<platform::URLSession>(platform::URLSession::Configuration { {}, std::move(hub) }),
            .loadModel = platform::CompiledModel::load,
            .sleep = sleepFor });
    logger().info(fmt::format("Installing {} from {}", repo.folderName(), folder.string()));
    // Goes directly to the download, without the check for an existing folder that
    // ensureRepository makes. No variant is given, so the required names are those for none.
    fromFolder.downloadRepo(repo, directory, std::nullopt, stop);
}

} // namespace orvanta
