// tessivar-bench history [COUNT]: lists a history folder of COUNT records
// (10,000 by default) through the store, and reads the same files with cat
// for comparison. The listing should take at most three times as long.
#include "bench/HistoryBenchmark.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "TessivarCore/History/HistoryFile.h"
#include "TessivarCore/History/TranscriptionHistoryStore.h"

namespace bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int defaultRecordCount = 10000;
constexpr int rounds = 5;

// The number sets a record's age and length: record 0 is stamped now, record 90 an hour and a half
// earlier with a duration of 4.5 + 30 = 34.5 seconds. The texts stay the same, so the files differ
// little in size.
tessivar::TranscriptionRecord sampleRecord(int number)
{
    tessivar::TranscriptionRecord record;
    record.id = tessivar::Uuid::random();
    record.timestamp = std::chrono::system_clock::now() - std::chrono::minutes(number);
    record.duration = 4.5 + number % 60;
    record.rawText = "so um I think we should move the meeting to Thursday afternoon if that works for everyone";
    record.processedText = "I think we should move the meeting to Thursday afternoon, if that works for everyone.";
    record.personaId = "cleanup";
    record.personaName = "Cleanup";
    record.appBundleId = "org.example.Mail";
    record.appName = "Mail";
    return record;
}

void writeFolder(const fs::path& folder, int count)
{
    fs::create_directories(folder);
    for (int number = 0; number < count; ++number) {
        const auto record = sampleRecord(number);
        std::ofstream(folder / record.fileName(), std::ios::binary) << tessivar::renderHistoryFile(record);
    }
}

// Takes the third of five sorted times, so one slow round, such as a first one with a cold cache,
// does not set the figure.
template <typename Work> double medianSeconds(Work work)
{
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        const auto start = Clock::now();
        work();
        times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int runHistoryBenchmark(int argc, char** argv)
{
    // Text that is not a number reads as 0 and is raised to 1, as is a negative count, so at least
    // one record is asked for.
    const int count = argc >= 1 ? std::max(1, std::atoi(argv[0])) : defaultRecordCount;
    char pattern[] = "/tmp/tessivar-bench-XXXXXX";
    // mkdtemp writes the real name over the X's, so pattern has to be a writable array. From here
    // on it names the folder that is removed at the end.
    if (::mkdtemp(pattern) == nullptr)
        return 1;
    const fs::path folder = fs::path(pattern) / "History";
    writeFolder(folder, count);

    tessivar::TranscriptionHistoryStore store(folder);
    size_t listed = 0;
    const double listing = medianSeconds([&] { listed = store.getAll().result().size(); });
    // The star stands outside the quotes so that the shell expands it. The time therefore includes
    // starting the shell and cat.
    const std::string command = fmt::format("cat '{}'/*.md > /dev/null", folder.string());
    const double cat = medianSeconds([&] { (void)std::system(command.c_str()); });
    fs::remove_all(pattern);

    std::printf("{\"benchmark\": \"history\", \"records\": %d, \"listed\": %zu, \"listingSeconds\": %.4f, "
                "\"catSeconds\": %.4f, \"ratio\": %.2f}\n",
        count, listed, listing, cat, listing / cat);
    // A listing with too few or too many records fails the run; the ratio is printed but does not
    // affect the status.
    return listed == static_cast<size_t>(count) ? 0 : 1;
}

} // namespace bench
