/*
 * Pins down how the diarizer's configuration turns into sample counts, which settings validate()
 * rejects, and how the error type words its messages. The validation test runs a table: each row
 * damages one setting of a fresh default configuration, so the exact message can only come from
 * that setting. The error test builds errors directly through their factories and checks that
 * kind, full text and bare detail stay consistent.
 */
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "Orvanta/Diarization/OfflineDiarizationError.h"
#include "Orvanta/Diarization/OfflineDiarizerConfig.h"

namespace orvanta {
namespace {

TEST(OfflineDiarizerConfig, DefaultsGiveTenSecondWindowsEveryTwoSeconds)
{
    // At the 16000 Hz that the messages below quote, 160000 samples are 10 s and 32000 are 2 s, a
    // step of one fifth of a window.
    const OfflineDiarizerConfig config;
    EXPECT_NO_THROW(config.validate());
    EXPECT_EQ(config.samplesPerWindow(), 160000);
    EXPECT_EQ(config.samplesPerStep(), 32000);
    OfflineDiarizerConfig tiny;
    // 160000 × 1e-9 is far below one sample. The step must still come out as 1, because a step of
    // 0 would never move the window forward.
    tiny.segmentation.stepRatio = 1e-9;
    EXPECT_EQ(tiny.samplesPerStep(), 1);
}

TEST(OfflineDiarizerConfig, ValidateNamesTheSettingThatCannotWork)
{
    struct Case {
        const char* name;
        std::function<void(OfflineDiarizerConfig&)> change;
        const char* description;
    };
    // NAN needs its own row because it compares false with everything, so a plain "<= 0" check
    // would let it through. INFINITY passes a "positive" check in the same way, yet gives no
    // usable sample count.
    const Case cases[] = {
        { "no iterations", [](auto& config) { config.vbx.maxIterations = 0; },
            "Invalid configuration: maxVBxIterations must be > 0, got 0" },
        { "a zero tolerance", [](auto& config) { config.vbx.convergenceTolerance = 0; },
            "Invalid configuration: convergenceTolerance must be positive" },
        { "a tolerance that is not a number", [](auto& config) { config.vbx.convergenceTolerance = NAN; },
            "Invalid configuration: convergenceTolerance must be positive" },
        { "a negative Fb", [](auto& config) { config.clustering.warmStartFb = -0.8; },
            "Invalid configuration: clustering warm-start Fa/Fb must be positive (Fa=0.07, Fb=-0.8)" },
        { "no sample rate", [](auto& config) { config.segmentation.sampleRate = 0; },
            "Invalid configuration: sampleRate must be positive" },
        { "a window of no samples", [](auto& config) { config.segmentation.windowDurationSeconds = 0; },
            "Invalid configuration: windowDurationSeconds must give a window of at least one sample (got 0 s at 16000 "
            "Hz)" },
        { "an endless window", [](auto& config) { config.segmentation.windowDurationSeconds = INFINITY; },
            "Invalid configuration: windowDurationSeconds must give a window of at least one sample (got inf s at "
            "16000 Hz)" },
        { "no step", [](auto& config) { config.segmentation.stepRatio = 0; },
            "Invalid configuration: stepRatio must be a positive number, got 0" },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        OfflineDiarizerConfig config;
        item.change(config);
        try {
            config.validate();
            // Reached only when validate() returns normally; without it a setting that is wrongly
            // accepted would pass unnoticed.
            ADD_FAILURE() << "accepted";
        } catch (const OfflineDiarizationError& error) {
            EXPECT_EQ(error.kind(), OfflineDiarizationError::Kind::invalidConfiguration);
            EXPECT_EQ(std::string(error.what()), item.description);
        }
    }
}

} // namespace
TEST(OfflineDiarizationError, KeepsItsKindAndFixedSentence)
{
    using Kind = OfflineDiarizationError::Kind;
    struct Case {
        OfflineDiarizationError error;
        Kind kind;
        const char* description;
    };
    const Case cases[] = {
        { OfflineDiarizationError::noSpeechDetected(), Kind::noSpeechDetected, "No speech detected in audio" },
        { OfflineDiarizationError::processingFailed("no windows"), Kind::processingFailed,
            "Processing failed: no windows" },
        { OfflineDiarizationError::invalidConfiguration("no rate"), Kind::invalidConfiguration,
            "Invalid configuration: no rate" },
        { OfflineDiarizationError::cancelled(), Kind::cancelled, "Diarization was cancelled" },
    };
    for (const auto& [error, kind, description] : cases) {
        SCOPED_TRACE(description);
        // Compares the characters; EXPECT_EQ on two C strings would compare their addresses.
        EXPECT_STREQ(error.what(), description);
        EXPECT_EQ(error.kind(), kind);
    }
    // what() carries the prefix for the kind, while message() gives back just the detail passed to
    // the factory.
    EXPECT_EQ(OfflineDiarizationError::processingFailed("no windows").message(), "no windows");
}

} // namespace orvanta
