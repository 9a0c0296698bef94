/*
 * Builds one recording from several speech clips by trimming each with sox, appending its samples
 * and noting where the next turn begins. A time in the recording is turned back into a voice by
 * counting the joins already passed.
 */
#include "Support/TwoVoices.h"

#include <string>

#include "Platform/Base/AudioFile.h"
#include "Support/AudioFixtures.h"

namespace testing_support {
namespace {

const std::filesystem::path speechData = "/usr/share/pocketsphinx/test/data";

// The clip in 16 kHz mono without the silence at either end.
std::vector<float> trimmed(const std::filesystem::path& clip, const std::filesystem::path& target)
{
    // sox applies format options to the file named after them, so the order is input options,
    // input, output options, output, effects. A .raw clip has no header and needs its format
    // spelled out.
    std::vector<std::string> arguments;
    if (clip.extension() == ".raw")
        arguments = { "-t", "raw", "-r", "16000", "-e", "signed", "-b", "16", "-c", "1" };
    arguments.push_back(clip.string());
    for (const auto& argument : { "-r", "16000", "-c", "1" })
        arguments.emplace_back(argument);
    arguments.push_back(target.string());
    // This silence effect trims only the front, so the clip is reversed, trimmed again and turned
    // back.
    for (const auto& argument : { "silence", "1", "0.02", "1%", "reverse", "silence", "1", "0.02", "1%", "reverse" })
        arguments.emplace_back(argument);
    runSox(arguments);
    platform::AudioFile file(target);
    return file.readInterleavedFrames(1 << 24);
}

} // namespace

std::vector<TwoVoices::Turn> TwoVoices::threeTurns()
{
    return { { "librivox/sense_and_sensibility_01_austen_64kb-0880.wav", 0 }, { "goforward.raw", 1 },
        { "librivox/sense_and_sensibility_01_austen_64kb-0930.wav", 0 } };
}

TwoVoices TwoVoices::make(const std::filesystem::path& folder, const std::vector<Turn>& turns)
{
    TwoVoices recording;
    for (std::size_t index = 0; index < turns.size(); ++index) {
        const auto samples
            = trimmed(speechData / turns[index].clip, folder / ("turn-" + std::to_string(index) + ".wav"));
        // The join is taken before appending: after a first clip of 32000 samples it lies at 2.0
        // s.
        if (index > 0)
            recording.joins.push_back(static_cast<double>(recording.samples.size()) / 16000.0);
        recording.samples.insert(recording.samples.end(), samples.begin(), samples.end());
        recording.voices.push_back(turns[index].voice);
    }
    return recording;
}

int TwoVoices::voiceAt(double seconds) const
{
    // A join belongs to the turn it opens: with joins at 2.0 and 5.0, 1.9 gives turn 0 and 2.0
    // gives turn 1. There must be at least one turn.
    std::size_t turn = 0;
    while (turn < joins.size() && seconds >= joins[turn])
        ++turn;
    return voices[turn];
}

} // namespace testing_support
