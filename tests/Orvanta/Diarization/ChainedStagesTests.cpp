// The stages chained as the offline diarizer drives them, through ONNX
// Runtime, on two real voices: an audio file becomes a disk-backed source,
// the published segmentation network weighs its local speakers window by
// window, the weights are interpolated onto the frames of an embedding, the
// stand-in PLDA projects the embeddings, and the variational-Bayes refinement
// finds the two voices again from a warm start that has them wrong.
//
// The embedding is the test's own stand-in for an embedding model: the mean
// log power spectrum of a window, weighted frame by frame by one speaker.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <numbers>
#include <numeric>

#include <gtest/gtest.h>

#include "Orvanta/Diarization/OfflineDiarizerModels.h"
#include "Orvanta/Diarization/OfflineSegmentationProcessor.h"
#include "Orvanta/Diarization/StreamingAudioSourceFactory.h"
#include "Orvanta/Diarization/VBxClustering.h"
#include "Orvanta/Diarization/WeightInterpolation.h"
#include "Orvanta/Foundation/AudioWAV.h"
#include "Platform/Inference/RealFourierTransform.h"
#include "Support/AudioFixtures.h"
#include "Support/PublishedSegmentation.h"
#include "Support/ScopedEnvironment.h"
#include "Support/TemporaryDirectory.h"
#include "Support/TwoVoices.h"

namespace orvanta {
namespace {

namespace fs = std::filesystem;

const fs::path fixtures = TESSIVAR_TEST_FIXTURES;
const fs::path publishedNetwork = testing_support::publishedSegmentationNetwork(fixtures);
const fs::path standInNetworks = TESSIVAR_DIARIZATION_NETWORKS;

constexpr int embeddingFrames = 1000; // 10 ms each over a 10 s window
constexpr int hop = 160;
constexpr int frameLength = 512;

// Log power in 256 bands (31.25 Hz each) of each 10 ms frame of a window.
std::vector<std::vector<double>> logSpectra(std::span<const float> window)
{
    platform::RealFourierTransform transform(frameLength);
    std::vector<double> frame(frameLength), power(frameLength / 2 + 1);
    std::vector<std::vector<double>> spectra;
    for (int index = 0; index < embeddingFrames; ++index) {
        for (int sample = 0; sample < frameLength; ++sample) {
            const auto at = static_cast<std::ptrdiff_t>(index * hop + sample - frameLength / 2);
            const double hann = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * sample / frameLength);
            frame[static_cast<std::size_t>(sample)] = at >= 0 && at < static_cast<std::ptrdiff_t>(window.size())
                ? hann * window[static_cast<std::size_t>(at)]
                : 0.0;
        }
        transform.powerSpectrum(frame, power);
        std::vector<double> bands(256);
        for (std::size_t band = 0; band < bands.size(); ++band)
            bands[band] = std::log(power[band + 1] + 1e-10);
        spectra.push_back(std::move(bands));
    }
    return spectra;
}

struct Embedding {
    std::vector<float> values;
    int voice; // the voice that speaks most in its frames
};

// One embedding per local speaker of the window who speaks for at least half a second.
std::vector<Embedding> embeddingsOf(const SegmentationChunk& chunk, const StreamingAudioSampleSource& source,
    const testing_support::TwoVoices& recording)
{
    std::vector<float> window(160000, 0.0f);
    source.copySamples(window, static_cast<std::int64_t>(chunk.chunkOffsetSeconds * 16000), 160000);
    const auto spectra = logSpectra(window);
    const WeightInterpolation::InterpolationCoefficients coefficients(
        static_cast<int>(chunk.speakerWeights.size()), embeddingFrames);
    std::vector<Embedding> embeddings;
    for (int speaker = 0; speaker < 3; ++speaker) {
        std::vector<float> weights;
        for (const auto& frame : chunk.speakerWeights)
            weights.push_back(frame[static_cast<std::size_t>(speaker)]);
        weights = coefficients.interpolate(weights);
        double total = 0;
        std::vector<double> sum(256, 0.0), votes(2, 0.0);
        const double end = static_cast<double>(recording.samples.size()) / 16000;
        for (int frame = 0; frame < embeddingFrames; ++frame) {
            const double weight = weights[static_cast<std::size_t>(frame)];
            const double seconds = chunk.chunkOffsetSeconds + frame * 0.01;
            if (weight < 0.5 || seconds >= end)
                continue;
            total += weight;
            votes[static_cast<std::size_t>(recording.voiceAt(seconds))] += weight;
            for (std::size_t band = 0; band < sum.size(); ++band)
                sum[band] += weight * spectra[static_cast<std::size_t>(frame)][band];
        }
        if (total < 50)
            continue;
        Embedding embedding { {}, votes[1] > votes[0] ? 1 : 0 };
        for (const double value : sum)
            embedding.values.push_back(static_cast<float>(value / total));
        embeddings.push_back(std::move(embedding));
    }
    return embeddings;
}

TEST(ChainedDiarizationStages, FindTwoRealVoicesFromAFile)
{
    if (!fs::exists(publishedNetwork))
        GTEST_SKIP() << publishedNetwork << " is missing: scripts/setup fetches it";
    const testing_support::TemporaryDirectory folder;
    testing_support::ScopedEnvironment environment;
    environment.set("TMPDIR", folder.path().string());
    const auto recording = testing_support::TwoVoices::make(folder.path(),
        {
            { "librivox/sense_and_sensibility_01_austen_64kb-0870.wav", 0 },
            { "goforward.raw", 1 },
            { "librivox/sense_and_sensibility_01_austen_64kb-0890.wav", 0 },
            { "goforward.raw", 1 },
            { "librivox/sense_and_sensibility_01_austen_64kb-0920.wav", 0 },
            { "goforward.raw", 1 },
            { "librivox/sense_and_sensibility_01_austen_64kb-0930.wav", 0 },
        });
    const auto plain = folder / "joined.wav";
    std::ofstream(plain, std::ios::binary) << AudioWAV::data(recording.samples, 16000);
    const auto file = folder / "joined-44k-stereo.flac";
    testing_support::runSox({ plain.string(), "-r", "44100", "-c", "2", file.string() });

    const auto [source, loadDuration] = StreamingAudioSourceFactory().makeDiskBackedSource(file, 16000);
    std::vector<Embedding> embeddings;
    const auto model = testing_support::loadPublishedSegmentation(fixtures, folder.path());
    OfflineSegmentationProcessor().process(
        source, *model, OfflineDiarizerConfig(), [&](const SegmentationChunk& chunk) {
            for (auto& embedding : embeddingsOf(chunk, source, recording))
                embeddings.push_back(std::move(embedding));
            return SegmentationChunkContinuation::proceed;
        });
    source.cleanup();

    // Each band about the recording's mean, as an embedding model's own
    // normalisation would.
    std::vector<double> mean(256, 0.0);
    for (const auto& embedding : embeddings)
        for (std::size_t band = 0; band < mean.size(); ++band)
            mean[band] += embedding.values[band] / static_cast<double>(embeddings.size());
    std::vector<std::vector<float>> centred;
    std::vector<int> truth;
    for (const auto& embedding : embeddings) {
        centred.emplace_back();
        for (std::size_t band = 0; band < mean.size(); ++band)
            centred.back().push_back(static_cast<float>(embedding.values[band] - mean[band]));
        truth.push_back(embedding.voice);
    }

    const auto models = OfflineDiarizerModels::load(standInNetworks / "plda");
    const PLDATransform plda(models.pldaRhoModel, models.pldaPsi);
    const auto rho = plda.transform(centred);
    std::vector<int> wrong;
    for (std::size_t index = 0; index < truth.size(); ++index)
        wrong.push_back(index % 3 == 0 ? 1 - truth[index] : truth[index]);
    ASSERT_GE(
        std::inner_product(truth.begin(), truth.end(), wrong.begin(), 0, std::plus<>(), std::not_equal_to<>()), 3);
    const auto output = VBxClustering(OfflineDiarizerConfig(), plda).refine(rho, wrong);

    ASSERT_GE(std::count(truth.begin(), truth.end(), 0), 3);
    ASSERT_GE(std::count(truth.begin(), truth.end(), 1), 3);
    ASSERT_EQ(output.numClusters, 2);
    const auto& found = output.hardClusters.front();
    for (std::size_t first = 0; first < found.size(); ++first)
        for (std::size_t second = first + 1; second < found.size(); ++second)
            EXPECT_EQ(found[first] == found[second], truth[first] == truth[second]) << first << ", " << second;
    EXPECT_GE(output.elbos.size(), 2u);
    EXPECT_GT(loadDuration, 0.0);
    EXPECT_FALSE(fs::exists(source.fileURL()));
}

} // namespace
} // namespace orvanta
