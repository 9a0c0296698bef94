/*
 * Checks that AudioFile reports a file's format, decodes it to interleaved floats, and turns
 * damaged, missing or oversized input into a FileError of a definite kind. A recorded speech clip
 * is the reference throughout. Other containers are made from it with sox, and broken files by
 * cutting or patching the bytes of good ones, so that the damage is the one thing that differs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "Platform/Base/AudioFile.h"
#include "Platform/Base/FileError.h"
#include "Platform/Base/Files.h"
#include "Support/AudioFixtures.h"
#include "Support/TemporaryDirectory.h"

namespace {

using platform::AudioFile;
using platform::FileError;
using testing_support::TemporaryDirectory;

// Passed as the frame limit where a test wants the whole file, however long.
constexpr std::uint64_t noLimit = std::numeric_limits<std::uint64_t>::max();

// Opens and reads in one call, so a caller catches the error whether it comes from the constructor
// or from decoding.
std::vector<float> readAll(const std::filesystem::path& path)
{
    AudioFile file(path);
    return file.readInterleavedFrames(noLimit);
}

TEST(AudioFile, ReadsRecordedSpeech)
{
    AudioFile file(testing_support::speechClip());
    EXPECT_EQ(file.format().sampleRate, 16000.0);
    EXPECT_EQ(file.format().channelCount, 1u);
    EXPECT_EQ(file.format().frameCount, testing_support::speechClipFrames);
    const auto samples = file.readInterleavedFrames(noLimit);
    ASSERT_EQ(samples.size(), testing_support::speechClipFrames);
    // Compares magnitudes, so that a negative peak counts too. More than 0.1 rules out near
    // silence, and at most 1 shows that the samples were scaled to the float range.
    const auto loudest = std::max_element(
        samples.begin(), samples.end(), [](float a, float b) { return std::fabs(a) < std::fabs(b); });
    EXPECT_GT(std::fabs(*loudest), 0.1f);
    EXPECT_LE(std::fabs(*loudest), 1.0f);
    // Reading again starts from the beginning.
    EXPECT_EQ(file.readInterleavedFrames(noLimit), samples);
}

TEST(AudioFile, ReadsOtherContainersOfTheSameSpeech)
{
    struct Case {
        const char* name;
        bool lossless;
    };
    const Case cases[] = { { "speech.flac", true }, { "speech.aiff", true }, { "speech.ogg", false } };
    // Vorbis is lossy: its copy only resembles the original.
    constexpr double lossyCorrelation = 0.98;
    const auto original = readAll(testing_support::speechClip());
    TemporaryDirectory folder;
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        // sox picks the output container from the file name's extension.
        testing_support::runSox({ testing_support::speechClip().string(), (folder / item.name).string() });
        const auto samples = readAll(folder / item.name);
        // The slack of two samples matters for the lossy copy; a lossless one must match in length
        // and value below.
        ASSERT_NEAR(static_cast<double>(samples.size()), static_cast<double>(original.size()), 2.0);
        if (item.lossless)
            EXPECT_EQ(samples, original);
        else
            EXPECT_GT(testing_support::correlation(samples, original), lossyCorrelation);
    }
}

TEST(AudioFile, InterleavesChannels)
{
    TemporaryDirectory folder;
    const auto stereo = folder / "stereo.wav";
    // sox copies the mono clip into both channels, so the two samples of a frame must be equal. A
    // mistake in interleaving would pair samples of different moments.
    testing_support::runSox(
        { testing_support::speechClip().string(), "-r", "44100", "-c", "2", "-e", "floating-point", stereo.string() });
    AudioFile file(stereo);
    EXPECT_EQ(file.format().sampleRate, 44100.0);
    EXPECT_EQ(file.format().channelCount, 2u);
    const auto samples = file.readInterleavedFrames(noLimit);
    // frameCount counts moments in time, not single samples, hence the factor of two.
    ASSERT_EQ(samples.size(), file.format().frameCount * 2);
    for (std::size_t frame = 0; frame < samples.size() / 2; frame += 97)
        ASSERT_EQ(samples[2 * frame], samples[2 * frame + 1]) << "frame " << frame;
}

TEST(AudioFile, DamagedFilesAreClearErrors)
{
    TemporaryDirectory folder;
    const auto wav = platform::readFile(testing_support::speechClip());
    testing_support::runSox({ testing_support::speechClip().string(), (folder / "whole.flac").string() });
    const auto flac = platform::readFile(folder / "whole.flac");
    testing_support::runSox({ testing_support::speechClip().string(), (folder / "whole.aiff").string() });
    const auto aiff = platform::readFile(folder / "whole.aiff");
    struct Case {
        const char* name;
        std::string bytes;
        FileError::Kind kind;
    };
    // The cuts fall in different places: 30 bytes end inside the 44-byte header, while 1001 bytes
    // leave 957 of data, an odd number. Half a file has an intact header that promises more than
    // follows.
    const Case cases[] = {
        { "empty.wav", "", FileError::Kind::readCorruptFile },
        { "garbage.wav", std::string(4000, '\x5a'), FileError::Kind::readCorruptFile },
        { "text.flac", "These are the notes of a meeting, not audio.\n", FileError::Kind::readCorruptFile },
        { "header-cut.wav", wav.substr(0, 30), FileError::Kind::readCorruptFile },
        { "data-cut.wav", wav.substr(0, wav.size() / 2), FileError::Kind::readCorruptFile },
        { "odd-byte-cut.wav", wav.substr(0, 1001), FileError::Kind::readCorruptFile },
        { "data-cut.flac", flac.substr(0, flac.size() / 2), FileError::Kind::readCorruptFile },
        { "data-cut.aiff", aiff.substr(0, aiff.size() / 2), FileError::Kind::readCorruptFile },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        platform::writeFileAtomically(folder / item.name, item.bytes);
        try {
            // ADD_FAILURE records the miss without leaving the test, so the remaining cases still
            // run.
            readAll(folder / item.name);
            ADD_FAILURE() << "a damaged file was read";
        } catch (const FileError& error) {
            EXPECT_EQ(error.kind(), item.kind) << error.what();
            // The message has to name the file, since the kind alone does not tell which one was
            // damaged.
            EXPECT_NE(std::string(error.what()).find(item.name), std::string::npos) << error.what();
        }
    }
}

// A recorder writing to a pipe cannot go back to fill in the sizes; its
// placeholders are not a sign of a cut file.
TEST(AudioFile, ReadsWavWhoseWriterDidNotKnowTheLength)
{
    TemporaryDirectory folder;
    auto wav = platform::readFile(testing_support::speechClip());
    // Byte 4 holds the RIFF size and byte 40 the size of the data chunk in a WAV file with a plain
    // 44-byte header. Both are overwritten with the largest 32-bit value.
    for (const std::size_t sizeField : { 4, 40 })
        wav.replace(sizeField, 4, "\xff\xff\xff\xff");
    platform::writeFileAtomically(folder / "streamed.wav", wav);
    EXPECT_EQ(readAll(folder / "streamed.wav"), readAll(testing_support::speechClip()));
}

TEST(AudioFile, MissingFilesAndFoldersAreClearErrors)
{
    TemporaryDirectory folder;
    try {
        AudioFile file(folder / "missing.wav");
        FAIL() << "a missing file was opened";
    } catch (const FileError& error) {
        EXPECT_EQ(error.kind(), FileError::Kind::noSuchFile);
    }
    try {
        // The folder exists, so the kind must differ from that of a missing file.
        AudioFile file(folder.path());
        FAIL() << "a folder was opened";
    } catch (const FileError& error) {
        EXPECT_EQ(error.kind(), FileError::Kind::readFailed);
    }
}

TEST(AudioFile, RefusesMoreFramesThanTheCallerHolds)
{
    AudioFile file(testing_support::speechClip());
    try {
        // One frame too few is an error for the whole read, not a shortened result.
        file.readInterleavedFrames(testing_support::speechClipFrames - 1);
        FAIL() << "the limit was ignored";
    } catch (const FileError& error) {
        EXPECT_EQ(error.kind(), FileError::Kind::readFailed);
        EXPECT_NE(std::string(error.what()).find("47840 frames"), std::string::npos) << error.what();
    }
    // The limit is inclusive, and the refused read has left the file usable.
    EXPECT_EQ(file.readInterleavedFrames(testing_support::speechClipFrames).size(), testing_support::speechClipFrames);
}

} // namespace
