/*
 * Loads the wanted model variants through the hub loader, checks that each one came back, and runs
 * one prediction on each side by side before handing them out as a TtsModels. The inputs of that
 * prediction take their sizes from the model's own input description, with fixed fallbacks where
 * it gives no usable size. The model map is complete before the object is built, and no method
 * here changes it afterwards.
 */
#include "Orvanta/Synthesis/TtsModels.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <future>
#include <list>
#include <stdexcept>
#include <vector>

#include <fmt/format.h>

#include "Orvanta/Hub/DownloadUtils.h"
#include "Orvanta/Synthesis/TTSError.h"
#include "Platform/Base/Files.h"
#include "Platform/Base/WorkerThread.h"

namespace orvanta {
namespace fs = std::filesystem;
namespace {

using Variant = ModelNames::TTS::Variant;

// Absent or empty: the fixed order 5 s, 15 s; otherwise by file name.
std::vector<Variant> orderedVariants(const std::optional<std::set<Variant>>& variants)
{
    if (!variants || variants->empty())
        return { Variant::fiveSecond, Variant::fifteenSecond };
    std::vector<Variant> ordered(variants->begin(), variants->end());
    // The set is ordered by enum value; sorting by file name makes the order of loading and
    // logging independent of how the enum is declared.
    std::sort(ordered.begin(), ordered.end(),
        [](Variant a, Variant b) { return ModelNames::TTS::fileName(a) < ModelNames::TTS::fileName(b); });
    return ordered;
}

int lastDimension(const platform::CompiledModel& model, const std::string& input, int fallback)
{
    const auto* feature = model.modelDescription().input(input);
    // A shape needs at least two dimensions and a positive last one to count as stated: { 1, 200 }
    // gives 200, while { 200 } and { 1, 0 } give the fallback.
    if (feature == nullptr || feature->shape.size() < 2 || feature->shape.back() <= 0)
        return fallback;
    return static_cast<int>(feature->shape.back());
}

platform::MultiArray filled(platform::ArrayDataType type, platform::MultiArray::Shape shape, double value)
{
    auto array = platform::MultiArray::zeros(type, std::move(shape));
    // The array starts out as zeros, so for value 0 the condition ends the loop before its first
    // step.
    for (std::int64_t index = 0; value != 0 && index < array.count(); ++index)
        array.setValue(index, value);
    return array;
}

platform::MultiArray::Shape randomPhasesShape(const platform::CompiledModel& model)
{
    const auto* feature = model.modelDescription().input("random_phases");
    if (feature == nullptr || feature->shape.empty())
        return { 1, 9 };
    platform::MultiArray::Shape shape = feature->shape;
    // Raises each dimension of zero or less to 1, so that the array has at least one element: { 0,
    // 9 } becomes { 1, 9 }.
    for (auto& dimension : shape)
        dimension = std::max<std::int64_t>(dimension, 1);
    return shape;
}

} // namespace

std::string_view variantLabel(Variant variant)
{
    return variant == Variant::fiveSecond ? "5s" : "15s";
}

TtsModels::TtsModels(ModelMap models)
    : m_models(std::move(models))
{
}

TtsModels::Model TtsModels::model(Variant variant) const
{
    auto found = m_models.find(variant);
    return found == m_models.end() ? nullptr : found->second;
}

std::set<TtsModels::Variant> TtsModels::availableVariants() const
{
    std::set<Variant> variants;
    for (const auto& [variant, model] : m_models) {
        // A null entry counts as absent, so model() gives a usable pointer for each variant listed
        // here.
        if (model)
            variants.insert(variant);
    }
    return variants;
}

const AppLogger& TtsModels::logger()
{
    static const AppLogger logger("TtsModels");
    return logger;
}

fs::path TtsModels::cacheDirectoryURL()
{
    return platform::userCacheDirectory() / "orvanta";
}

fs::path TtsModels::getCacheDirectory()
{
    fs::path root = cacheDirectoryURL();
    std::error_code error;
    // symlink_status does not follow links, so a link at this path counts as present even when its
    // target is gone, and no folder is made over it. A failed look counts as nothing there, and
    // creation is tried.
    if (!fs::exists(fs::symlink_status(root, error)))
        platform::createDirectories(root);
    return root;
}

TtsModels TtsModels::download(const std::optional<std::set<Variant>>& variants, std::string_view /*source*/,
    const ProgressHandler& /*progressHandler*/, const std::stop_token& stop)
{
    return download(DownloadUtils::shared(), variants, stop);
}

TtsModels TtsModels::download(
    DownloadUtils& loader, const std::optional<std::set<Variant>>& variants, const std::stop_token& stop)
{
    const fs::path models = getCacheDirectory() / "Models";
    const auto ordered = orderedVariants(variants);
    std::vector<std::string> names;
    names.reserve(ordered.size());
    for (Variant variant : ordered)
        names.emplace_back(ModelNames::TTS::fileName(variant));
    // Nothing after this call looks at stop, so once the models are loaded the warm-ups run to
    // their end.
    const auto loaded = loader.loadModels(Repo::kokoro, names, models, platform::ComputeUnits::cpuAndGPU, {}, stop);

    ModelMap result;
    for (Variant variant : ordered) {
        auto found = loaded.find(std::string(ModelNames::TTS::fileName(variant)));
        // Null is refused as well as a missing name, because the warm-up below dereferences each
        // entry of result.
        if (found == loaded.end() || !found->second)
            throw TTSError::modelNotFound(std::string(ModelNames::TTS::fileName(variant)));
        result[variant] = found->second;
    }

    // Each variant warms up on a thread of its own, side by side.
    std::list<platform::WorkerThread> warmers;
    std::vector<std::pair<Variant, std::future<double>>> warmUps;
    for (const auto& entry : result) {
        const Variant variant = entry.first;
        // This copy of the shared pointer goes into the lambda by value and keeps the model alive
        // while the worker uses it. The workers sit in a list, so adding one does not move those
        // already started.
        const Model model = entry.second;
        warmUps.emplace_back(variant, warmers.emplace_back().run([variant, model] {
            const auto start = std::chrono::steady_clock::now();
            warmUpModel(*model, variant);
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }));
    }
    std::map<Variant, double> elapsed;
    // get() waits for each worker, so result is moved out only after the warm-ups have ended.
    // Logging in a second loop keeps the lines in the order of ordered, whichever worker finishes
    // first.
    for (auto& [variant, future] : warmUps)
        elapsed[variant] = future.get();
    for (Variant variant : ordered)
        logger().info(fmt::format("Warm-up completed for {} in {:.2f}s", variantLabel(variant), elapsed[variant]));
    return TtsModels(std::move(result));
}

void TtsModels::warmUpModel(const platform::CompiledModel& model, Variant variant)
{
    try {
        const int tokens = std::max(1, inferTokenLength(model));
        const int width = std::max(1, refDim(model));
        platform::DictionaryFeatureProvider input;
        // Ids and mask must have the same length. For a model that states no widths the shapes are
        // { 1, 124 } for both and { 1, 256 } for ref_s.
        input.set("input_ids", filled(platform::ArrayDataType::int32, { 1, tokens }, 0));
        input.set("attention_mask", filled(platform::ArrayDataType::int32, { 1, tokens }, 1));
        input.set("ref_s", filled(platform::ArrayDataType::float32, { 1, width }, 0));
        input.set("random_phases", filled(platform::ArrayDataType::float32, randomPhasesShape(model), 0));
        model.prediction(input, optimizedPredictionOptions());
    } catch (const std::exception& error) {
        logger().warning(
            fmt::format("Warm-up prediction failed for variant {}: {}", variantLabel(variant), error.what()));
    }
}

int TtsModels::inferTokenLength(const platform::CompiledModel& model)
{
    return lastDimension(model, "input_ids", defaultTokenLength);
}

int TtsModels::refDim(const platform::CompiledModel& model)
{
    return lastDimension(model, "ref_s", defaultReferenceDimension);
}

} // namespace orvanta
