/*
 * Turns a bundle folder into a model that can predict, and works out how many threads suit the
 * machine. Loading reads the manifest, looks up the factory it names and hands the resulting
 * adapter to the model, which then owns it. Predictions go straight to that adapter, under the
 * model's mutex when the adapter needs it.
 */
#include "Platform/Inference/CompiledModel.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <string>

#include <fmt/format.h>
#include <sched.h>

#include "Platform/Inference/ModelError.h"
#include "Platform/Inference/ModelManifest.h"

namespace platform {

std::shared_ptr<CompiledModel> CompiledModel::load(
    const std::filesystem::path& bundle, const ModelConfiguration& configuration)
{
    AdapterContext context { bundle, ModelManifest::read(bundle), configuration };
    const AdapterFactory* factory = findAdapter(context.manifest.adapter);
    if (factory == nullptr)
        throw ModelError(ModelError::Kind::unknownAdapter,
            fmt::format("The model {} needs the adapter \"{}\", which this version does not have",
                bundle.filename().string(), context.manifest.adapter));
    return std::make_shared<CompiledModel>(bundle, configuration, (*factory)(context));
}

CompiledModel::CompiledModel(
    std::filesystem::path bundle, ModelConfiguration configuration, std::unique_ptr<ModelAdapter> adapter)
    : m_bundle(std::move(bundle))
    , m_configuration(configuration)
    , m_adapter(std::move(adapter))
{
}

DictionaryFeatureProvider CompiledModel::prediction(
    const FeatureProvider& input, const PredictionOptions& options, std::stop_token stopToken) const
{
    if (m_adapter->allowsConcurrentPredictions())
        return m_adapter->predict(input, options, stopToken);
    // Held for the whole prediction; a caller waiting here has its stop token looked at only after
    // its turn comes.
    std::lock_guard lock(m_mutex);
    return m_adapter->predict(input, options, stopToken);
}

int availablePhysicalCores()
{
    // Measured on the first call and kept, so a later change of the CPU affinity has no effect.
    static const int cores = [] {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0)
            return 1;
        // Hyper-threads of one core share its units; count each core once.
        std::set<std::pair<std::string, std::string>> physical;
        int logical = 0;
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (!CPU_ISSET(cpu, &allowed))
                continue;
            ++logical;
            const auto topology = fmt::format("/sys/devices/system/cpu/cpu{}/topology/", cpu);
            std::ifstream package(topology + "physical_package_id");
            std::ifstream core(topology + "core_id");
            std::string packageId, coreId;
            // A CPU whose topology cannot be read counts as a core of its own; the "cpu" tag keeps
            // it apart from numeric package ids. Eight logical CPUs on four cores give four pairs.
            if (package >> packageId && core >> coreId)
                physical.emplace(packageId, coreId);
            else
                physical.emplace("cpu", std::to_string(cpu));
        }
        return std::max<int>(1, physical.empty() ? logical : static_cast<int>(physical.size()));
    }();
    return cores;
}

// Caps the threads at four: 2 cores give 2, 16 cores give 4.
int stepNetworkThreads()
{
    constexpr int fastestStepThreads = 4;
    return std::min(fastestStepThreads, availablePhysicalCores());
}

} // namespace platform
