/*
 * Times two diarization steps and prints one JSON line for each. The first builds synthetic
 * speaker clusters in memory and runs the refinement over them five times. The second streams an
 * audio file into a disk-backed source and reads it back window by window, while a background
 * thread follows the process's memory. Both turn an exception into a message on stderr and exit
 * code 1.
 */
#include "bench/DiarizationBenchmark.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "Orvanta/Diarization/StreamingAudioSourceFactory.h"
#include "Orvanta/Diarization/VBxClustering.h"
#include "Support/AudioFixtures.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

// The defaults give 10,000 * 128 = 1,280,000 feature values and 10,000 * 20 = 200,000 speaker
// weights.
struct VBxSize {
    std::int64_t frames = 10000;
    std::int64_t dimension = 128;
    std::int64_t speakers = 20;
    int iterations = 20;
};

// Reads option and value pairs over the defaults. An unknown option or a value that is not a
// number throws, which runVBxBenchmark reports.
VBxSize parseSize(int argc, char** argv)
{
    VBxSize size;
    for (int index = 0; index + 1 < argc; index += 2) {
        const std::string option = argv[index];
        const auto value = std::stoll(argv[index + 1]);
        if (option == "--frames")
            size.frames = value;
        else if (option == "--dimension")
            size.dimension = value;
        else if (option == "--speakers")
            size.speakers = value;
        else if (option == "--iterations")
            size.iterations = static_cast<int>(value);
        else
            throw std::invalid_argument("unknown option " + option);
    }
    return size;
}

// Frames around K speaker centres and a warm start with a tenth of them wrong.
struct VBxInput {
    // Flat arrays: features holds one row of dimension values per frame, phi one value per
    // dimension, and gamma one row of speaker weights per frame.
    std::vector<double> features, phi, gamma;
};

VBxInput makeInput(const VBxSize& size)
{
    // The fixed seed makes repeated runs with the same size work on the same input.
    std::mt19937 generator(7);
    std::normal_distribution<double> normal;
    std::uniform_int_distribution<std::int64_t> speaker(0, size.speakers - 1);
    std::vector<double> centres(static_cast<std::size_t>(size.speakers * size.dimension));
    // Centres spread by 0.5 per value while the frames' noise spreads by 1, so one dimension alone
    // hardly separates two speakers. Over 128 dimensions the expected squared distance between two
    // centres is 128 * 2 * 0.25 = 64, a distance of about 8.
    for (auto& value : centres)
        value = 0.5 * normal(generator);
    VBxInput input { {}, std::vector<double>(static_cast<std::size_t>(size.dimension), 1.0),
        std::vector<double>(static_cast<std::size_t>(size.frames * size.speakers), 0.0) };
    input.features.reserve(static_cast<std::size_t>(size.frames * size.dimension));
    for (std::int64_t frame = 0; frame < size.frames; ++frame) {
        const auto truth = speaker(generator);
        for (std::int64_t value = 0; value < size.dimension; ++value)
            input.features.push_back(
                centres[static_cast<std::size_t>(truth * size.dimension + value)] + normal(generator));
        // Frames 0, 10, 20 and so on draw a label at random, which can still hit the true speaker:
        // with 20 speakers about 950 of 1,000 such draws miss it.
        const auto label = frame % 10 == 0 ? speaker(generator) : truth;
        // Each row has a single 1. Frame 3 with label 5 among 20 speakers sets index 3 * 20 + 5 =
        // 65.
        input.gamma[static_cast<std::size_t>(frame * size.speakers + label)] = 1.0;
    }
    return input;
}

// The process's anonymous resident memory, in bytes.
std::int64_t anonymousMemory()
{
    // The kernel gives the figure in kB after the 8 characters of the key; stoll skips the blanks
    // and stops at the unit. Without such a line the result is 0.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("RssAnon:"))
            return std::stoll(line.substr(8)) * 1024;
    return 0;
}

// Samples the anonymous memory every few milliseconds while it lives.
class MemoryWatch {
public:
    MemoryWatch()
        : m_baseline(anonymousMemory())
        , m_peak(m_baseline)
        , m_thread([this](std::stop_token stop) {
            while (!stop.stop_requested()) {
                // Only this thread writes the peak, so the separate load and store cannot lose an
                // update.
                m_peak = std::max(m_peak.load(), anonymousMemory());
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        })
    {
    }

    // Ends the sampling and gives the rise over the baseline in bytes. Call it once: joining the
    // thread a second time throws.
    std::int64_t rise()
    {
        m_thread.request_stop();
        m_thread.join();
        // One last sample covers growth since the thread's final reading.
        return std::max(m_peak.load(), anonymousMemory()) - m_baseline;
    }

private:
    std::int64_t m_baseline;
    std::atomic<std::int64_t> m_peak;
    // Declared last, so that the baseline and the peak exist before the thread starts, and so that
    // its destructor stops and joins it before they go.
    std::jthread m_thread;
};

// The file is made once and left in the temporary folder, where later runs find it. sox's repeat
// adds 1,013 plays to the first, 1,014 in all.
std::filesystem::path twoHourFile()
{
    const auto file = std::filesystem::temp_directory_path() / "tessivar-bench-two-hours.flac";
    if (!std::filesystem::exists(file))
        testing_support::runSox(
            { "/usr/share/pocketsphinx/test/data/librivox/sense_and_sensibility_01_austen_64kb-0870.wav", "-r", "44100",
                "-c", "2", file.string(), "repeat", "1013" });
    return file;
}

} // namespace

int runVBxBenchmark(int argc, char** argv)
{
    try {
        const auto size = parseSize(argc, argv);
        const auto input = makeInput(size);
        std::vector<double> seconds;
        std::size_t iterationsRun = 0;
        for (int round = 0; round < 5; ++round) {
            // The input is built before the clock starts, and the result is freed after it stops.
            const auto start = Clock::now();
            // A tolerance of 0 runs every iteration.
            const auto result = orvanta::VBxClustering::runVBx(input.features, size.frames, size.dimension, input.phi,
                input.gamma, size.speakers, size.iterations, 0.0, 0.07, 0.8, 7.0);
            seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
            iterationsRun = result.elbos.size();
        }
        std::sort(seconds.begin(), seconds.end());
        // With five sorted times, index 2 is the median and index 0 the fastest.
        std::printf("{\"benchmark\":\"vbx\",\"frames\":%lld,\"dimension\":%lld,\"speakers\":%lld,\"iterations\":%zu,"
                    "\"seconds\":%.4f,\"fastest_seconds\":%.4f}\n",
            static_cast<long long>(size.frames), static_cast<long long>(size.dimension),
            static_cast<long long>(size.speakers), iterationsRun, seconds[2], seconds[0]);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "vbx: %s\n", error.what());
        return 1;
    }
}

int runConvertAudioBenchmark(int argc, char** argv)
{
    try {
        const std::filesystem::path file = argc > 0 ? std::filesystem::path(argv[0]) : twoHourFile();
        // The baseline is taken here, so the rise covers the conversion, the reading back and the
        // window buffer of 640,000 bytes.
        MemoryWatch watch;
        const auto start = Clock::now();
        const auto [source, loadDuration] = orvanta::StreamingAudioSourceFactory().makeDiskBackedSource(file, 16000);
        const auto converted = Clock::now();
        // Every sample read back through the source, a window at a time.
        std::vector<float> window(160000);
        double sum = 0;
        // A window is 10 s at 16 kHz, so two hours take about 720 of them. The first sample of
        // each goes into the printed checksum.
        for (std::int64_t offset = 0; offset < source.sampleCount(); offset += 160000) {
            source.copySamples(window, offset, 160000);
            sum += window[0];
        }
        const auto read = Clock::now();
        const auto rise = watch.rise();
        source.cleanup();
        std::printf("{\"benchmark\":\"convert-audio\",\"audio_seconds\":%.1f,\"convert_seconds\":%.2f,"
                    "\"read_seconds\":%.2f,\"anonymous_memory_rise_mb\":%.1f,\"checksum\":%.3f}\n",
            static_cast<double>(source.sampleCount()) / 16000, std::chrono::duration<double>(converted - start).count(),
            std::chrono::duration<double>(read - converted).count(), static_cast<double>(rise) / (1 << 20), sum);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "convert-audio: %s\n", error.what());
        return 1;
    }
}

} // namespace bench
