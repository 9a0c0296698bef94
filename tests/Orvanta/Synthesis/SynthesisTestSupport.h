// What the synthesis tests share: the stand-in Kokoro bundles, a reader of
// the stand-in's tones back into input ids, and a private synthesis cache.
#pragma once

#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>
#include <span>
#include <vector>

#include <nlohmann/json.hpp>

#include "Orvanta/Synthesis/TtsModels.h"
#include "Platform/Base/Files.h"
#include "Platform/Inference/CompiledModel.h"
#include "Support/ScopedEnvironment.h"
#include "Support/TemporaryDirectory.h"

namespace testing_support {

inline std::filesystem::path standInKokoro()
{
    return std::filesystem::path(TESSIVAR_STAND_IN_NETWORKS) / "kokoro";
}

inline std::shared_ptr<platform::CompiledModel> loadStandInKokoro(orvanta::ModelNames::TTS::Variant variant)
{
    return platform::CompiledModel::load(
        standInKokoro() / std::string(orvanta::ModelNames::TTS::bundle(variant)), platform::ModelConfiguration {});
}

inline orvanta::TtsModels standInModels()
{
    using Variant = orvanta::ModelNames::TTS::Variant;
    // Both variants are loaded, so a test may ask for either one or leave the choice to the
    // synthesizer.
    return orvanta::TtsModels({ { Variant::fiveSecond, loadStandInKokoro(Variant::fiveSecond) },
        { Variant::fifteenSecond, loadStandInKokoro(Variant::fifteenSecond) } });
}

// The stand-in speaks each id as one segment of a tone; this finds the id of
// every whole segment by the strongest of the candidate frequencies.
class ToneReader {
public:
    ToneReader()
    {
        // Segment length and frequencies are read from beside the bundles instead of being
        // repeated here, so the reader follows the graph when its tones change.
        const auto tones = nlohmann::json::parse(platform::readFile(standInKokoro() / "tones.json"));
        m_segment = tones["segment"].get<size_t>();
        m_base = tones["base_hz"].get<double>();
        m_step = tones["step_hz"].get<double>();
    }

    size_t segment() const { return m_segment; }

    std::vector<int> ids(std::span<const float> samples, int largestId = 200) const
    {
        std::vector<int> found;
        // Segments do not overlap, and a remainder shorter than one is ignored: with 2400 samples
        // to a segment, 5000 samples give 2 ids.
        for (size_t start = 0; start + m_segment <= samples.size(); start += m_segment) {
            const auto piece = samples.subspan(start, m_segment);
            int best = -1;
            // A pure tone of amplitude A measures about A * A * N / 4 over N samples, so this
            // floor asks for an amplitude above roughly 0.063 whatever the segment length. Weaker
            // segments stay -1.
            double bestPower = 1e-3 * static_cast<double>(m_segment);
            for (int id = 0; id <= largestId; ++id) {
                const double power = goertzel(piece, m_base + m_step * id);
                if (power > bestPower) {
                    bestPower = power;
                    best = id;
                }
            }
            found.push_back(best);
        }
        return found;
    }

    // Power of one frequency by the Goertzel recurrence, divided by the sample count. At 6000 Hz
    // and a rate of 24000 the coefficient is 0 but for rounding, and the samples 1, 0, -1, 0 leave
    // 0 and -2, giving 4 / 4 = 1. The span must not be empty, as the division would be 0 / 0.
    static double goertzel(std::span<const float> samples, double hertz, double rate = 24000)
    {
        const double coefficient = 2 * std::cos(2 * std::numbers::pi * hertz / rate);
        double previous = 0, beforePrevious = 0;
        for (float sample : samples) {
            const double current = sample + coefficient * previous - beforePrevious;
            beforePrevious = previous;
            previous = current;
        }
        return (previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious)
            / static_cast<double>(samples.size());
    }

private:
    size_t m_segment;
    double m_base;
    double m_step;
};

// A synthesis cache of the test's own.
class PrivateCache {
public:
    // Both members exist by now, so the variable can point at the new folder. It has to be set
    // before code under test looks up the cache.
    PrivateCache() { environment.set("XDG_CACHE_HOME", folder.path().string()); }
    std::filesystem::path kokoro() const { return folder.path() / "orvanta" / "Models" / "kokoro"; }

    // Declared before the environment and so destroyed after it: the folder outlives the setting
    // that points to it.
    TemporaryDirectory folder;
    ScopedEnvironment environment;
};

} // namespace testing_support
