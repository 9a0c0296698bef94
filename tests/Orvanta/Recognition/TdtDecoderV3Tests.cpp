// The greedy decoder's rules, on scripted networks.
#include <cmath>
#include <map>

#include <gtest/gtest.h>

#include "Orvanta/Recognition/ASRError.h"
#include "Orvanta/Recognition/TdtDecoderV3.h"
#include "Support/ScriptedNetworks.h"

namespace orvanta {
namespace {

using testing_support::ScriptedDecision;
using testing_support::ScriptedNetworks;

// The label the scripts answer when a frame holds no token; tokensAt also relies on it being the
// decoder's own blank.
constexpr int blank = 8192;

// One window for the decoder and what must be left after it: the emitted tokens, their frames and
// the jump carried to the next window. The members after timeJump have defaults, so a case spells
// out only as many as it needs, in this order.
struct DecodeCase {
    const char* name;
    int frames;
    int actualFrames;
    // Answers for a frame and the label last fed to the prediction network, so one frame can
    // answer differently once its token is out.
    testing_support::JointScript script;
    std::vector<int> tokens;
    std::vector<int> timestamps;
    // The end time minus the frames of real audio: 0 when decoding stops exactly at the end,
    // negative when it stops early, and no value after the last window.
    std::optional<int> timeJump;
    bool isLastChunk = false;
    int globalFrameOffset = 0;
    int maxTokensPerChunk = 150;
};

// A token at each listed frame (emitted once: the label then differs from blank).
testing_support::JointScript tokensAt(std::map<int, int> tokenByFrame, int durationIndex = 1)
{
    // Captures by copy, because the returned script outlives the arguments. With { 3, 40 }, frame
    // 3 answers 40 while the label is still another one; once 40 is the label it answers blank,
    // and time moves on instead of emitting 40 again.
    return [tokenByFrame, durationIndex](int frame, int label) {
        auto found = tokenByFrame.find(frame);
        if (found != tokenByFrame.end() && label != found->second)
            return ScriptedDecision { found->second, durationIndex };
        return ScriptedDecision { blank, 0 };
    };
}

TEST(TdtDecoderV3, FollowsTheGreedyRules)
{
    // The offset case shows the arithmetic of timestamps: frame 3 of the window plus 162 gives
    // 165. In the limit case three tokens are allowed, and the fourth, at frame 4, has already
    // moved time to 5 when the call ends, so the jump is 5 - 40 = -35.
    const std::vector<DecodeCase> cases = {
        { "all blank with duration 0 moves one frame per run", 20, 20, tokensAt({}), {}, {}, 0 },
        { "a token keeps its frame plus the global offset", 20, 20, tokensAt({ { 3, 40 } }), { 40 }, { 165 }, 0, false,
            162 },
        { "tokens at several frames in order", 30, 30, tokensAt({ { 2, 5 }, { 9, 6 }, { 20, 7 } }), { 5, 6, 7 },
            { 2, 9, 20 }, 0 },
        { "a token whose jump passes the real audio is not emitted", 188, 50,
            [](int frame, int) {
                // From frame 48 the jump of 2 leads to 50, the end of the real audio, so token 9
                // is dropped. The jump is then 50 - 50 = 0, measured against the 50 real frames
                // and not the 188 of the padded window.
                return frame == 48 ? ScriptedDecision { 9, 2 } : ScriptedDecision { blank, 1 };
            },
            {}, {}, 0 },
        { "a repeated token with jump 0 is emitted ten times, then time moves", 8, 8,
            [](int frame, int) {
                // Answers 11 at frame 2 whatever the label is, so the script itself never lets
                // time move on. Only the decoder's limit on tokens at one frame ends it; without
                // that limit this case would run on until the token limit of the whole window.
                return frame == 2 ? ScriptedDecision { 11, 0 } : ScriptedDecision { blank, 1 };
            },
            std::vector<int>(10, 11), std::vector<int>(10, 2), 0 },
        { "the call ends before the token past its limit", 40, 40, tokensAt({ { 1, 3 }, { 2, 4 }, { 3, 5 }, { 4, 6 } }),
            { 3, 4, 5 }, { 1, 2, 3 }, -35, false, 0, 3 },
        { "the last window flushes and leaves no jump", 12, 12,
            [](int frame, int label) {
                // Token 77 jumps from frame 11 to 12, the end of the window, which in an earlier
                // window would drop it. As this is the last window no later one could pick it up,
                // so it must still come out, stamped 11.
                return frame == 11 && label == blank ? ScriptedDecision { 77, 1 } : ScriptedDecision { blank, 1 };
            },
            { 77 }, { 11 }, std::nullopt, true },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        auto networks = ScriptedNetworks::make(testCase.script);
        auto config = ASRConfig::defaults();
        // Set before the decoder is built, since the decoder receives the config in its
        // constructor.
        config.tdtConfig.maxTokensPerChunk = testCase.maxTokensPerChunk;
        TdtDecoderV3 decoder(AppLogger("TDT"), config);
        // A new state for each case; a jump or last token left by the case before would shift the
        // start and the first label.
        TdtDecoderState state;
        const auto encoder = testing_support::indexedEncoderOutput(testCase.frames);
        const TdtDecoderV3::Window window { encoder, testCase.frames, testCase.actualFrames, 0, testCase.isLastChunk,
            testCase.globalFrameOffset };
        const auto hypothesis = decoder.decodeWithTimings(window, *networks.decoder, *networks.joint, state);
        EXPECT_EQ(hypothesis.ySequence, testCase.tokens);
        EXPECT_EQ(hypothesis.timestamps, testCase.timestamps);
        EXPECT_EQ(state.timeJump, testCase.timeJump);
        EXPECT_TRUE(hypothesis.tokenDurations.empty());
        // Confidences run parallel to the tokens, so an index into one is valid for the other.
        EXPECT_EQ(hypothesis.tokenConfidences.size(), hypothesis.ySequence.size());
    }
}

TEST(TdtDecoderV3, StartsWhereTheCarriedJumpSays)
{
    // The first frame is jump plus adjustment, not below 0: 4 + 2 = 6, and 0 - 3 becomes 0.
    // Without a carried jump the adjustment alone counts. A jump and an adjustment that are both 0
    // are a case of their own and start at frame 25.
    struct StartCase {
        std::optional<int> timeJump;
        int adjustment;
        int firstFrame;
    };
    for (const auto& [timeJump, adjustment, firstFrame] :
        { StartCase { 0, 0, 25 }, StartCase { 0, -3, 0 }, StartCase { 4, 2, 6 }, StartCase { std::nullopt, 5, 5 } }) {
        auto networks = ScriptedNetworks::make(tokensAt({}));
        TdtDecoderV3 decoder(AppLogger("TDT"), ASRConfig::defaults());
        TdtDecoderState state;
        state.timeJump = timeJump;
        const auto encoder = testing_support::indexedEncoderOutput(60);
        decoder.decodeWithTimings({ encoder, 60, 60, adjustment }, *networks.decoder, *networks.joint, state);
        // Must stop the test here, as front() on an empty vector is undefined.
        ASSERT_FALSE(networks.jointFrames->empty());
        EXPECT_EQ(networks.jointFrames->front(), firstFrame);
    }
}

TEST(TdtDecoderV3, LeavesTheStateAloneWhenThereIsNothingToDecode)
{
    // Shared by both runs, so the one check after the loop proves that neither of them reached the
    // prediction network.
    auto networks = ScriptedNetworks::make(tokensAt({ { 1, 5 } }));
    TdtDecoderV3 decoder(AppLogger("TDT"), ASRConfig::defaults());
    // In both pairs the carried jump points past the window: 7 in a window of 1 frame, 200 in one
    // of 188.
    for (const auto& [frames, timeJump] : { std::pair { 1, 7 }, std::pair { 188, 200 } }) {
        TdtDecoderState state;
        state.timeJump = timeJump;
        const auto encoder = testing_support::indexedEncoderOutput(frames);
        const auto hypothesis
            = decoder.decodeWithTimings({ encoder, frames, frames }, *networks.decoder, *networks.joint, state);
        EXPECT_TRUE(hypothesis.ySequence.empty());
        // The jump stays as it came; it is not reduced by the length of the skipped window, which
        // would make 12 out of 200.
        EXPECT_EQ(state.timeJump, timeJump);
    }
    EXPECT_TRUE(networks.decoderLabels->empty());
}

TEST(TdtDecoderV3, ReportsBrokenNetworkAnswers)
{
    // One index above the duration bins and one below them; both must be refused before they are
    // used to read a bin.
    const std::vector<std::pair<ScriptedDecision, std::string>> cases = {
        { { 5, 5 }, "ASR processing failed: Duration bin index out of range: 5" },
        { { 5, -1 }, "ASR processing failed: Duration bin index out of range: -1" },
    };
    for (const auto& [decision, message] : cases) {
        auto networks = ScriptedNetworks::make([decision](int, int) { return decision; });
        TdtDecoderV3 decoder(AppLogger("TDT"), ASRConfig::defaults());
        TdtDecoderState state;
        const auto encoder = testing_support::indexedEncoderOutput(10);
        try {
            decoder.decodeWithTimings({ encoder, 10, 10 }, *networks.decoder, *networks.joint, state);
            // Reached only if nothing was thrown. It records the failure and goes on, so the other
            // index is still tried.
            ADD_FAILURE() << "expected " << message;
        } catch (const ASRError& error) {
            EXPECT_EQ(error.what(), message);
        }
    }
}

// The prediction network of the script adds one to the hidden state on every run.
TEST(TdtDecoderV3, ACopyOfTheStateTakenBeforeAFailedWindowRestoresIt)
{
    // Frame 1 emits token 5, which forces a second run of the prediction network, and frame 4 then
    // answers a bin index that does not exist. The window therefore fails only after it has
    // changed the state.
    auto networks = ScriptedNetworks::make([](int frame, int label) {
        if (frame == 1 && label != 5)
            return ScriptedDecision { 5, 1 };
        return frame == 4 ? ScriptedDecision { blank, 9 } : ScriptedDecision { blank, 1 };
    });
    TdtDecoderV3 decoder(AppLogger("TDT"), ASRConfig::defaults());
    TdtDecoderState state;
    state.lastToken = 3;
    // Has to be taken before the call, because the decoder writes into the caller's state while it
    // runs.
    const TdtDecoderState saved = state;
    const auto encoder = testing_support::indexedEncoderOutput(10);
    EXPECT_THROW(decoder.decodeWithTimings({ encoder, 10, 10 }, *networks.decoder, *networks.joint, state), ASRError);
    // The first run is fed the carried token 3, the second the new token 5.
    ASSERT_EQ(*networks.decoderLabels, (std::vector<int> { 3, 5 })) << "the window ran the network twice";
    // One added per run: the failed window leaves its changes behind and rolls nothing back by
    // itself.
    EXPECT_EQ(state.hiddenState.value(0), 2);
    EXPECT_EQ(saved.hiddenState.value(0), 0) << "the copy does not share the arrays";

    state = saved;
    EXPECT_EQ(state.hiddenState.value(0), 0);
    EXPECT_EQ(state.lastToken, 3);
    // Assigning back copies the arrays too, so the saved state stays intact and can serve for
    // another attempt.
    EXPECT_FALSE(state.hiddenState.sameStorage(saved.hiddenState));
}

TEST(TdtDecoderV3, ClampsConfidencesAndDropsTheOutputAfterResettingTokens)
{
    // A NaN counts as no confidence at all, while values outside 0 to 1 are pulled to the nearer
    // end.
    for (const auto& [probability, expected] :
        { std::pair { NAN, 0.0f }, std::pair { 1.2f, 1.0f }, std::pair { -0.1f, 0.0f } }) {
        auto networks = ScriptedNetworks::make([probability](int frame, int label) {
            return frame == 2 && label != 7883 ? ScriptedDecision { 7883, 1, probability }
                                               : ScriptedDecision { blank, 1 };
        });
        TdtDecoderV3 decoder(AppLogger("TDT"), ASRConfig::defaults());
        TdtDecoderState state;
        const auto encoder = testing_support::indexedEncoderOutput(10);
        const auto hypothesis
            = decoder.decodeWithTimings({ encoder, 10, 10 }, *networks.decoder, *networks.joint, state);
        ASSERT_EQ(hypothesis.tokenConfidences.size(), 1u);
        // Exact comparison is right here, as clamping yields the bounds themselves; a NaN that
        // slipped through would equal nothing and fail.
        EXPECT_EQ(hypothesis.tokenConfidences[0], expected);
        EXPECT_EQ(state.lastToken, 7883);
        // After this token the kept network output is dropped, so the next window can't reuse it,
        // yet the token stays as the last label.
        EXPECT_FALSE(state.predictorOutput.has_value());
    }
}

TEST(TdtDecoderV3, PreparesDecoderStepsOfEitherLayout)
{
    // With a time axis of length 1, flat index 639 is the last of the 640 features in either
    // layout, which is why one index serves for source and target.
    auto step = platform::MultiArray::zeros(platform::ArrayDataType::float32, { 1, 640, 1 });
    for (const auto& shape : { platform::MultiArray::Shape { 1, 640, 1 }, platform::MultiArray::Shape { 1, 1, 640 } }) {
        auto output = platform::MultiArray::zeros(platform::ArrayDataType::float32, shape);
        output.setValue(639, 3.5);
        TdtDecoderV3::populatePreparedDecoderProjection(output, step);
        EXPECT_EQ(step.value(639), 3.5);
    }
    const auto wrongTime = platform::MultiArray::zeros(platform::ArrayDataType::float32, { 1, 2, 640 });
    EXPECT_THROW(TdtDecoderV3::populatePreparedDecoderProjection(wrongTime, step), ASRError);
    // The target is stricter than the source: { 1, 1, 640 } is accepted as an output but refused
    // as a prepared step.
    auto wrongStep = platform::MultiArray::zeros(platform::ArrayDataType::float32, { 1, 1, 640 });
    const auto good = platform::MultiArray::zeros(platform::ArrayDataType::float32, { 1, 640, 1 });
    // Gives an empty string when nothing is thrown, so a missing error shows up as a message that
    // differs.
    const auto messageOf = [](const platform::MultiArray& output, platform::MultiArray& target) {
        try {
            TdtDecoderV3::populatePreparedDecoderProjection(output, target);
        } catch (const ASRError& error) {
            return std::string(error.what());
        }
        return std::string();
    };
    EXPECT_EQ(messageOf(wrongTime, step), "ASR processing failed: Decoder projection time axis must be 1: [1, 2, 640]");
    EXPECT_EQ(messageOf(good, wrongStep), "ASR processing failed: Prepared decoder step shape mismatch: 1x1x640");
}

} // namespace
} // namespace orvanta
