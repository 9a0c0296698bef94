// The loaded synthesis models of the two Kokoro variants, and where they come
// from: the synthesis cache folder ($XDG_CACHE_HOME/orvanta, else
// ~/.cache/orvanta), the download of the
// compiled models through the package's hub loader, one warm-up prediction per
// freshly loaded model, and how a model's token capacity and voice width are
// read from its input description.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string_view>

#include "Orvanta/Foundation/AppLogger.h"
#include "Orvanta/Foundation/ModelNames.h"
#include "Platform/Inference/CompiledModel.h"

namespace orvanta {

class DownloadUtils;

class TtsModels {
public:
    using Variant = ModelNames::TTS::Variant;
    using Model = std::shared_ptr<const platform::CompiledModel>;
    using ModelMap = std::map<Variant, Model>;
    using ProgressHandler = std::function<void(double fraction)>;

    // Used when a model does not state its widths.
    static constexpr int defaultTokenLength = 124;
    static constexpr int defaultReferenceDimension = 256;

    explicit TtsModels(ModelMap models);

    Model model(Variant variant) const;
    std::set<Variant> availableVariants() const;
    const ModelMap& kokoroModels() const { return m_models; }

    // The user's cache folder's "orvanta".
    static std::filesystem::path cacheDirectoryURL();
    // The same, created when nothing is there yet.
    static std::filesystem::path getCacheDirectory();

    // Loads the variants (both when none is named) from the "kokoro" repository
    // into the cache's "Models" folder, fetching it when missing, and warms each
    // one up. The source and the progress handler are accepted and not used.
    // Throws the loader's errors and TTSError modelNotFound for a variant the
    // load did not give.
    static TtsModels download(const std::optional<std::set<Variant>>& variants = std::nullopt,
        std::string_view source = "huggingface", const ProgressHandler& progressHandler = {},
        const std::stop_token& stop = {});
    // The same through a loader of the caller's.
    static TtsModels download(
        DownloadUtils& loader, const std::optional<std::set<Variant>>& variants, const std::stop_token& stop = {});

    // One prediction on placeholder inputs; a failure is only logged.
    static void warmUpModel(const platform::CompiledModel& model, Variant variant);
    static platform::PredictionOptions optimizedPredictionOptions() { return {}; }

    // The last dimension of "input_ids", or 124 when the model does not state it.
    static int inferTokenLength(const platform::CompiledModel& model);
    // The last dimension of "ref_s", or 256 when the model does not state it.
    static int refDim(const platform::CompiledModel& model);

    static const AppLogger& logger();

private:
    ModelMap m_models;
};

// "5s" or "15s", as log lines name the variants.
std::string_view variantLabel(ModelNames::TTS::Variant variant);

} // namespace orvanta
