// The fixed values of speech synthesis: the voice catalogue, the audio rate
// and frame size of the models, the short-variant guard, the merge threshold
// of short sentences, input cleaning and where the files come from.
#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <string_view>

#include <unicode/regex.h>

namespace orvanta::TtsConstants {

inline constexpr std::string_view recommendedVoice = "af_heart";

// Speaker ids map onto this list by position; voices outside it are accepted
// by name all the same.
inline constexpr std::array<std::string_view, 54> availableVoices { "af_alloy", "af_aoede", "af_bella", "af_heart",
    "af_jessica", "af_kore", "af_nicole", "af_nova", "af_river", "af_sarah", "af_sky", "am_adam", "am_echo", "am_eric",
    "am_fenrir", "am_liam", "am_michael", "am_onyx", "am_puck", "am_santa", "bf_alice", "bf_emma", "bf_isabella",
    "bf_lily", "bm_daniel", "bm_fable", "bm_george", "bm_lewis", "ef_dora", "em_alex", "em_santa", "ff_siwis",
    "hf_alpha", "hf_beta", "hm_omega", "hm_psi", "if_sara", "im_nicola", "jf_alpha", "jf_gongitsune", "jf_nezumi",
    "jf_tebukuro", "jm_kumo", "pf_dora", "pm_alex", "pm_santa", "zf_xiaobei", "zf_xiaoni", "zf_xiaoxiao", "zf_xiaoyi",
    "zm_yunjian", "zm_yunxi", "zm_yunxia", "zm_yunyang" };

// Hz, of the models' audio and of every WAV written.
inline constexpr int audioSampleRate = 24000;
inline constexpr int samplesPerMillisecond = audioSampleRate / 1000;
// One model frame, 25 ms.
inline constexpr int kokoroFrameSamples = 600;

// A run of short sentences is merged into one chunk of at most this many tokens.
inline constexpr int shortSentenceMergeTokenThreshold = 242;

// A 5-second prediction shorter than this loses its last few frames.
inline constexpr std::chrono::duration<double> shortVariantGuardThreshold { 4.5 };
inline constexpr double shortVariantGuardThresholdSeconds = shortVariantGuardThreshold.count();
inline constexpr int shortVariantGuardFrameCount = 4;
inline constexpr int shortVariantGuardSamples = shortVariantGuardFrameCount * kokoroFrameSamples;
inline constexpr int shortVariantGuardThresholdSamples
    = static_cast<int>(shortVariantGuardThresholdSeconds * audioSampleRate);

// The six brackets, dropped from input text character by character.
const std::set<std::string, std::less<>>& delimiterCharacters();
bool isDelimiterCharacter(std::string_view character);

// "\s+": runs of white space that input cleaning turns into one space.
// Compiled once on first use and shared; matchers made from it are per thread.
const icu::RegexPattern& whitespacePattern();

inline constexpr std::string_view defaultRepository = "Quenlith/kokoro-82m-coreml";
inline constexpr std::string_view defaultModelsSubdirectory = "Models";

} // namespace orvanta::TtsConstants
