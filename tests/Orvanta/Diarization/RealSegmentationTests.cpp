// The published segmentation network, through ONNX Runtime, on two real
// voices taking turns: its frames must say who speaks when.
#include <algorithm>
#include <cmath>
#include <map>

#include <gtest/gtest.h>

#include "Orvanta/Diarization/ArrayAudioSampleSource.h"
#include "Orvanta/Diarization/OfflineSegmentationProcessor.h"
#include "Support/PublishedSegmentation.h"
#include "Support/TemporaryDirectory.h"
#include "Support/TwoVoices.h"

namespace orvanta {
namespace {

namespace fs = std::filesystem;

const fs::path fixtures = TESSIVAR_TEST_FIXTURES;
const fs::path publishedNetwork = testing_support::publishedSegmentationNetwork(fixtures);

// A bundle in folder that serves the published graph under the names the
// segmentation stage uses.
// The local speaker whose weight passes one half in each frame, or -1.
std::vector<int> dominantSpeakers(const std::vector<std::vector<float>>& weights)
{
    std::vector<int> speakers;
    for (const auto& frame : weights) {
        int speaker = -1;
        for (std::size_t index = 0; index < frame.size(); ++index)
            if (frame[index] >= 0.5f && (speaker < 0 || frame[index] > frame[static_cast<std::size_t>(speaker)]))
                speaker = static_cast<int>(index);
        speakers.push_back(speaker);
    }
    return speakers;
}

#define REQUIRE_PUBLISHED_NETWORK()                                                                                    \
    if (!fs::exists(publishedNetwork))                                                                                 \
    GTEST_SKIP() << publishedNetwork << " is missing: scripts/setup fetches it"

TEST(RealSegmentation, FramesSayWhoSpeaksWhen)
{
    REQUIRE_PUBLISHED_NETWORK();
    const testing_support::TemporaryDirectory folder;
    const auto recording = testing_support::TwoVoices::make(folder.path());
    const auto model = testing_support::loadPublishedSegmentation(fixtures, folder.path());
    const auto output = OfflineSegmentationProcessor().process(
        ArrayAudioSampleSource(recording.samples), *model, OfflineDiarizerConfig());
    ASSERT_EQ(output.numChunks, 4);
    EXPECT_EQ(output.numFrames, 589);
    EXPECT_NEAR(output.frameDuration, 10.0 / 589, 1e-12);

    // In every window, the frames more than half a second from a join name the
    // voice of their turn: one local speaker for each voice, two for the two.
    const double end = static_cast<double>(recording.samples.size()) / 16000;
    for (int window = 0; window < output.numChunks; ++window) {
        SCOPED_TRACE(
            testing::Message() << "window at " << output.chunkOffsets[static_cast<std::size_t>(window)] << " s");
        const auto speakers = dominantSpeakers(output.speakerWeights[static_cast<std::size_t>(window)]);
        std::map<int, std::map<int, int>> heard; // voice → local speaker → frames
        int frames = 0;
        for (std::size_t frame = 0; frame < speakers.size(); ++frame) {
            const double seconds = output.chunkOffsets[static_cast<std::size_t>(window)] + frame * output.frameDuration;
            const bool nearJoin = std::any_of(recording.joins.begin(), recording.joins.end(),
                [&](double join) { return std::abs(seconds - join) <= 0.5; });
            if (nearJoin || seconds >= end - 0.1)
                continue;
            ++frames;
            ++heard[recording.voiceAt(seconds)][speakers[frame]];
        }
        std::map<int, int> speakerOfVoice;
        for (const auto& [voice, counts] : heard) {
            const auto best = std::max_element(
                counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
            EXPECT_NE(best->first, -1) << "voice " << voice << " is not heard";
            int total = 0;
            for (const auto& [speaker, count] : counts)
                total += count;
            EXPECT_GE(best->second, total * 95 / 100) << "voice " << voice;
            speakerOfVoice[voice] = best->first;
        }
        if (window == 0) {
            ASSERT_EQ(speakerOfVoice.size(), 2u) << "the first window holds every turn";
        }
        if (speakerOfVoice.size() == 2) {
            EXPECT_NE(speakerOfVoice[0], speakerOfVoice[1]);
        }
        EXPECT_GT(frames, 0);
    }
}

} // namespace
} // namespace orvanta
