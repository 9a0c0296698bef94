// The sample sources that the diarizer reads recordings through, and the
// factory that streams an audio file into a private temporary raw file.
#include <fstream>
#include <regex>
#include <stop_token>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "Orvanta/Diarization/ArrayAudioSampleSource.h"
#include "Orvanta/Diarization/DiskBackedAudioSampleSource.h"
#include "Orvanta/Diarization/OfflineDiarizationError.h"
#include "Orvanta/Diarization/StreamingAudioError.h"
#include "Orvanta/Diarization/StreamingAudioSourceFactory.h"
#include "Platform/Base/AudioFile.h"
#include "Platform/Base/Resampler.h"
#include "Support/AudioFixtures.h"
#include "Support/LimitedDisk.h"
#include "Support/LogRecorder.h"
#include "Support/ScopedEnvironment.h"
#include "Support/TemporaryDirectory.h"

namespace orvanta {
namespace {

namespace fs = std::filesystem;

// Each sample equals its own index, so a copied value tells where it was read from. Floats hold
// whole numbers exactly up to 2^24, far above the counts used here.
std::vector<float> ramp(std::size_t count)
{
    std::vector<float> samples(count);
    for (std::size_t index = 0; index < count; ++index)
        samples[index] = static_cast<float>(index);
    return samples;
}

DiskBackedAudioSampleSource rawFileSource(const fs::path& path, const std::vector<float>& samples)
{
    // The stream is a temporary, destroyed at the end of this statement. That flushes and closes
    // the file before it is mapped below; a named stream could leave samples in its buffer.
    // Samples are written as raw 4-byte floats in the machine's byte order.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 4));
    return DiskBackedAudioSampleSource(platform::MappedFile::open(path), path);
}

// Directory iteration has no fixed order, so the result is fit for checking what is there, not for
// comparing sequences.
std::vector<fs::path> filesIn(const fs::path& folder)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files.push_back(entry.path());
    return files;
}

TEST(AudioSampleSources, CopyWhatTheyHoldAndLeaveTheRestOfTheDestination)
{
    struct Case {
        const char* name;
        std::int64_t offset;
        std::int64_t count;
        std::size_t destination;
        std::vector<float> expected; // from a 100-sample ramp over a destination of -1
    };
    // The copy is cut to the smallest of what is asked, what is left and what fits. From offset 95
    // of 100 samples a request for 10 gives 5, and a request for 50 into room for 3 gives 3. A
    // negative offset counts as 0 and does not shorten the request: -5 with count 10 still gives
    // ten samples.
    const Case cases[] = {
        { "a negative offset reads from the start", -5, 10, 10, ramp(10) },
        { "past the end", 95, 10, 10, { 95, 96, 97, 98, 99, -1, -1, -1, -1, -1 } },
        { "at the end", 100, 10, 3, { -1, -1, -1 } },
        { "nothing asked", 10, 0, 3, { -1, -1, -1 } },
        { "a negative count", 10, -4, 3, { -1, -1, -1 } },
        { "more than the destination holds", 20, 50, 3, { 20, 21, 22 } },
    };
    const testing_support::TemporaryDirectory folder;
    const ArrayAudioSampleSource array(ramp(100));
    const auto disk = rawFileSource(folder / "ramp.raw", ramp(100));
    ASSERT_EQ(disk.sampleCount(), 100);
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        // Both kinds of source must behave alike. The casts give the list one element type, which
        // could not be deduced from two different pointer types.
        for (const StreamingAudioSampleSource* source : { static_cast<const StreamingAudioSampleSource*>(&array),
                 static_cast<const StreamingAudioSampleSource*>(&disk) }) {
            // A fresh destination of -1 for each source, a value the ramp never holds, so
            // untouched places stay visible.
            std::vector<float> destination(item.destination, -1.0f);
            source->copySamples(destination, item.offset, item.count);
            EXPECT_EQ(destination, item.expected);
        }
    }
    // A file of zero bytes must still open as a source, one that holds no samples and copies
    // nothing.
    const auto empty = rawFileSource(folder / "empty.raw", {});
    std::vector<float> untouched(4, -1.0f);
    empty.copySamples(untouched, 0, 4);
    ArrayAudioSampleSource({}).copySamples(untouched, 0, 4);
    EXPECT_EQ(untouched, std::vector<float>(4, -1.0f));
    EXPECT_EQ(empty.sampleCount(), 0);
}

TEST(StreamingAudioSourceFactory, OutputBlocksFitWhatOneInputBlockGives)
{
    struct Case {
        double inputRate;
        std::int64_t capacity;
    };
    // Capacity is an input block of 16384 frames scaled by the rate ratio and rounded up: 16384 ×
    // 16000 / 44100 = 5944.3 gives 5945, and at 384000 Hz 682.7 gives 683. Rounding down would
    // leave no room for the last sample.
    for (const auto& item :
        { Case { 44100, 5945 }, Case { 8000, 32768 }, Case { 384000, 683 }, Case { 16000, 16384 } }) {
        SCOPED_TRACE(item.inputRate);
        EXPECT_EQ(StreamingAudioSourceFactory::outputCapacity(item.inputRate, 16000), item.capacity);
    }
}

// Points TMPDIR at an empty folder of its own for each test. Whatever the factory creates lands
// there, so a test can prove that nothing was left behind by listing that folder.
class StreamingAudioSourceFactoryTest : public testing::Test {
protected:
    // Members are initialized before this body runs, so the folder already exists when TMPDIR
    // names it.
    StreamingAudioSourceFactoryTest() { m_environment.set("TMPDIR", temporary().string()); }

    fs::path temporary() const { return m_folder / "tmp"; }
    const testing_support::TemporaryDirectory& folder() const { return m_folder; }

private:
    // Must stay the first member: m_made uses it while being initialized, and since members are
    // destroyed in reverse order the environment goes before the folder does.
    testing_support::TemporaryDirectory m_folder;
    // The value is not read; the member is there so that the directory is created during
    // construction.
    bool m_made = fs::create_directories(m_folder / "tmp");
    testing_support::ScopedEnvironment m_environment;
};

TEST_F(StreamingAudioSourceFactoryTest, ConvertsAFileBlockByBlockIntoAPrivateRawFile)
{
    const auto stereo = folder() / "stereo-44k.wav";
    // Makes a stereo 44100 Hz copy, so the conversion has to both resample and mix down to one
    // channel.
    testing_support::runSox({ testing_support::speechClip().string(), "-r", "44100", "-c", "2", stereo.string() });
    testing_support::LogRecorder log;
    const auto [source, loadDuration] = StreamingAudioSourceFactory().makeDiskBackedSource(stereo, 16000);

    EXPECT_TRUE(log.contains("Streaming conversion 44100.0Hz×2ch → 16000.0Hz×1ch"));
    EXPECT_GT(loadDuration, 0.0);
    const auto name = source.fileURL().filename().string();
    // The name must hold a UUID in capitals, 8-4-4-4-12 hex digits, which keeps two conversions
    // from sharing a file.
    EXPECT_TRUE(std::regex_match(name, std::regex("orvanta-streaming-[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\.raw")))
        << name;
    EXPECT_EQ(source.fileURL().parent_path(), temporary());
    // The word struct is needed because stat is also the name of the function called below.
    struct stat status { };
    ASSERT_EQ(::stat(source.fileURL().c_str(), &status), 0);
    // The mask keeps the permission bits alone; 0600 lets the owner read and write and shuts out
    // group and others.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    // Mono 32-bit floats and no header, so the size is exactly four bytes for each sample.
    EXPECT_EQ(static_cast<std::int64_t>(status.st_size), source.sampleCount() * 4);

    // Block by block, the same samples as one conversion of the whole file.
    platform::AudioFile file(stereo);
    // Reads up to 16777216 frames at once, about 380 s at 44100 Hz, so the clip must stay shorter
    // than that for this to be the whole file.
    const auto whole = platform::Resampler::convert(file.readInterleavedFrames(1 << 24), 44100, 16000, 2);
    ASSERT_EQ(source.sampleCount(), static_cast<std::int64_t>(whole.size()));
    std::vector<float> converted(whole.size());
    source.copySamples(converted, 0, source.sampleCount());
    // Exact equality on purpose: resampling has to carry on smoothly from one block to the next,
    // as a fresh start at each block edge would change the samples around it.
    EXPECT_EQ(converted, whole);
    EXPECT_NEAR(static_cast<double>(source.sampleCount()), testing_support::speechClipFrames, 2);

    // Cleanup deletes the file, and a second call must do no harm. The samples stay readable
    // afterwards because a mapping outlives the removal of its file's name.
    source.cleanup();
    EXPECT_TRUE(filesIn(temporary()).empty());
    source.cleanup();
    std::vector<float> stillReadable(10);
    source.copySamples(stillReadable, 1000, 10);
    EXPECT_EQ(stillReadable[0], whole[1000]);
}

TEST_F(StreamingAudioSourceFactoryTest, AFailedConversionLeavesNothingBehind)
{
    const auto good = folder() / "good.wav";
    testing_support::runSox({ testing_support::speechClip().string(), good.string() });
    const auto notAudio = folder() / "notes.wav";
    std::ofstream(notAudio) << "these are not the samples you are looking for";
    const auto cutShort = folder() / "cut.wav";
    fs::copy_file(good, cutShort);
    // The header still announces the full length while half of the bytes are gone, so this file is
    // refused on opening and not read as a shorter recording.
    fs::resize_file(cutShort, fs::file_size(good) / 2);
    // A FLAC whose frames lose their sync a third of the way in.
    const auto damaged = folder() / "damaged.flac";
    testing_support::runSox({ good.string(), damaged.string() });
    {
        // Opening for both reading and writing keeps the contents; a stream opened for output
        // alone would empty the file first.
        std::fstream bytes(damaged, std::ios::in | std::ios::out | std::ios::binary);
        // The damage starts a third of the way in, which leaves the header intact. The file opens,
        // and the failure comes only once samples are being read, after the temporary file has
        // come into use.
        bytes.seekp(static_cast<std::streamoff>(fs::file_size(damaged) / 3));
        for (int index = 0; index < 4000; ++index)
            bytes.put(index % 2 ? '\xFF' : '\0');
    }

    struct Case {
        const char* name;
        fs::path file;
        std::string description; // the start of what()
    };
    // The wording tells the two stages apart: the first three fail while the source is being
    // created, the damaged one while its audio is read.
    const Case cases[] = {
        { "a missing file", folder() / "missing.wav",
            "Processing failed: Streaming audio source creation failed: Could not open audio file" },
        { "a file that is not audio", notAudio,
            "Processing failed: Streaming audio source creation failed: Could not read audio file" },
        { "a file cut short", cutShort,
            "Processing failed: Streaming audio source creation failed: Could not read audio file" },
        { "a file damaged inside", damaged,
            "Processing failed: Failed while reading audio: Could not read audio file" },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        try {
            StreamingAudioSourceFactory().makeDiskBackedSource(item.file, 16000);
            ADD_FAILURE() << "no error";
        } catch (const StreamingAudioError& error) {
            // Only the start is compared, since the text may go on with details; the whole message
            // is printed when it differs.
            EXPECT_EQ(std::string(error.what()).substr(0, item.description.size()), item.description) << error.what();
        }
        EXPECT_TRUE(filesIn(temporary()).empty());
    }

    {
        // The braces end the life of the limit, so the cancelled run below is not affected by it.
        const testing_support::LimitedDisk full(temporary(), 16 * 1024);
        testing_support::LogRecorder log;
        EXPECT_THROW(StreamingAudioSourceFactory().makeDiskBackedSource(good, 16000), StreamingAudioError);
        EXPECT_TRUE(log.contains("Streaming audio source creation failed: Could not write"));
        EXPECT_TRUE(filesIn(temporary()).empty());
    }

    std::stop_source stop;
    stop.request_stop();
    try {
        StreamingAudioSourceFactory().makeDiskBackedSource(good, 16000, stop.get_token());
        ADD_FAILURE() << "not cancelled";
    } catch (const OfflineDiarizationError& error) {
        // Cancelling is reported as an OfflineDiarizationError and not as a StreamingAudioError,
        // so callers can tell a stop from a failure. A StreamingAudioError would escape this
        // handler and fail the test.
        EXPECT_EQ(error.kind(), OfflineDiarizationError::Kind::cancelled);
    }
    EXPECT_TRUE(filesIn(temporary()).empty());

    // Removes only an empty directory, which the check above has just established. TMPDIR still
    // names the missing folder, so the temporary file cannot be created and the message must say
    // where that was tried.
    fs::remove(temporary());
    try {
        StreamingAudioSourceFactory().makeDiskBackedSource(good, 16000);
        ADD_FAILURE() << "no error";
    } catch (const StreamingAudioError& error) {
        EXPECT_TRUE(
            std::string(error.what())
                .starts_with("Processing failed: Failed to create temporary audio buffer at " + temporary().string()));
    }
}

} // namespace
TEST(StreamingAudioError, NamesTheBufferThatCouldNotBeHad)
{
    const auto error = StreamingAudioError::failedToAllocateBuffer("Input", 16384);
    // The buffer's name is passed as "Input" and appears in lower case within the sentence.
    EXPECT_STREQ(error.what(), "Processing failed: Failed to allocate input buffer (16384 frames)");
    EXPECT_EQ(error.message(), "Failed to allocate input buffer (16384 frames)");
    EXPECT_STREQ(StreamingAudioError::processingFailed("").what(), "Processing failed: ");
}

} // namespace orvanta
