// A recording of two real voices taking turns, made from Debian's
// pocketsphinx-testdata: a reader of a novel, then a man giving a robot
// directions, then the reader again. Each clip's leading and trailing
// silence is cut away with sox, so the joins are where the voices change.
#pragma once

#include <filesystem>
#include <vector>

namespace testing_support {

struct TwoVoices {
    std::vector<float> samples; // 16 kHz mono
    std::vector<double> joins; // seconds where the voice changes
    std::vector<int> voices; // the voice of each turn: 0, 1, 0

    struct Turn {
        std::filesystem::path clip; // below the speech test data
        int voice;
    };
    // The reader, the man giving directions, the reader again.
    static std::vector<Turn> threeTurns();

    // The voice speaking at a time of the recording.
    int voiceAt(double seconds) const;

    // Builds the recording in folder (it keeps the trimmed clips there).
    static TwoVoices make(const std::filesystem::path& folder, const std::vector<Turn>& turns = threeTurns());
};

} // namespace testing_support
