/*
 * Checks that the metrics log keeps its newest records first, in memory and in a JSON file, and
 * that a damaged file does not stop new records from being logged. The file tests put a log in a
 * temporary folder, run a logger on it and compare what its futures return with what is stored. A
 * query sees the records logged before it, so the tests wait only on the last call. The summary
 * test runs without a file.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "Platform/Base/Files.h"
#include "Support/LogRecorder.h"
#include "Support/TemporaryDirectory.h"
#include "TessivarCore/History/MetricsLogger.h"

namespace {

using namespace std::chrono;
using nlohmann::json;
using tessivar::MetricsLogger;
using tessivar::RecordingMetrics;
using testing_support::TemporaryDirectory;

// The number sets both the seconds after 09:15:00 and the text length, so finalTextLength tells
// which record was read back. Number 101 lands on 09:16:41.
RecordingMetrics metrics(int number, double duration = 1.0, int chunks = 1, bool errors = false)
{
    RecordingMetrics record;
    record.id = tessivar::Uuid::random();
    record.timestamp = sys_days(2025y / 1 / 31) + 9h + 15min + seconds(number);
    record.totalDuration = duration;
    record.chunkCount = chunks;
    record.chunkDurations = { duration };
    record.transcriptionTimes = { 0.25 };
    record.finalTextLength = number;
    record.hadErrors = errors;
    if (errors)
        record.errorMessages = { "Chunk 1 failed" };
    return record;
}

json fileContent(const std::filesystem::path& file)
{
    return json::parse(platform::readFile(file));
}

TEST(MetricsLogger, KeepsTheHundredNewestInAPrivateFile)
{
    TemporaryDirectory folder;
    // Nothing here creates the "Tessivar" folder, so the logger has to make it before it can
    // write.
    const auto file = folder / "Tessivar" / "recording_metrics.json";
    {
        // This logger is gone before the second one opens, so what the second returns can only
        // come from the file.
        MetricsLogger logger(file);
        // One more than the limit: record 1 falls out, leaving 101 at the front and 2 at the back.
        for (int number = 1; number <= 101; ++number)
            logger.log(metrics(number));
        const auto kept = logger.getRecentMetrics().result();
        ASSERT_EQ(kept.size(), 100u);
        EXPECT_EQ(kept.front().finalTextLength, 101);
        EXPECT_EQ(kept.back().finalTextLength, 2);
    }
    const json stored = fileContent(file);
    ASSERT_EQ(stored.size(), 100u);
    EXPECT_EQ(stored[0]["finalTextLength"], 101);
    EXPECT_EQ(stored[0]["timestamp"], "2025-01-31T09:16:41Z");
    // The list of error messages is written even when it is empty, which makes nine members for
    // this record without errors.
    EXPECT_EQ(stored[0].size(), 9u);
    EXPECT_NE(platform::readFile(file).find("\n  {\n    \""), std::string::npos) << "pretty-printed";
    struct stat status { };
    ::stat(file.c_str(), &status);
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    testing_support::LogRecorder log;
    MetricsLogger reloaded(file);
    const auto kept = reloaded.getRecentMetrics().result();
    ASSERT_EQ(kept.size(), 100u);
    EXPECT_EQ(kept[0].id.toString(), stored[0]["id"]);
    EXPECT_TRUE(log.contains("[MetricsLogger] Loaded 100 historical metrics"));
}

TEST(MetricsLogger, LongerFileIsCutAtTheNextRecord)
{
    TemporaryDirectory folder;
    const auto file = folder / "recording_metrics.json";
    json array = json::array();
    for (int number = 0; number < 150; ++number)
        array.push_back(tessivar::toJson(metrics(number)));
    platform::writeFileAtomically(file, array.dump());

    MetricsLogger logger(file);
    // Loading does not trim. All 150 records stay until the next log call, which cuts the list to
    // 100 including the new one.
    EXPECT_EQ(logger.getRecentMetrics().result().size(), 150u);
    logger.log(metrics(1000));
    EXPECT_EQ(logger.getRecentMetrics().result().size(), 100u);
}

// A complete record with all nine members, so that a test can change one of them and know what
// caused the result.
const std::string validFile = R"([{"id":"3F2A9C1B-5D6E-4F70-8A9B-0C1D2E3F4A5B","timestamp":"2025-01-31T09:15:02Z",
    "totalDuration":1,"chunkCount":1,"chunkDurations":[],"transcriptionTimes":[],"finalTextLength":0,
    "hadErrors":false,"errorMessages":[]}])";

TEST(MetricsLogger, WholeNumbersReadInEitherForm)
{
    TemporaryDirectory folder;
    const auto file = folder / "recording_metrics.json";
    std::string text = validFile;
    // The 14 is the length of the text being replaced, quotes and colon included. The count 2.0
    // has no fractional part, so it is accepted as the integer 2.
    text.replace(text.find(R"("chunkCount":1)"), 14, R"("chunkCount":2.0)");
    platform::writeFileAtomically(file, text);
    MetricsLogger logger(file);
    const auto loaded = logger.getRecentMetrics().result();
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].chunkCount, 2);
}

TEST(MetricsLogger, UnreadableFileStartsANewLog)
{
    // In turn: no JSON, an object where an array belongs, a record that lacks most members, and a
    // timestamp in another format.
    const char* contents[] = {
        "not json",
        "{}",
        R"([{"id":"3F2A9C1B-5D6E-4F70-8A9B-0C1D2E3F4A5B","timestamp":"2025-01-31T09:15:02Z"}])",
        R"([{"id":"3F2A9C1B-5D6E-4F70-8A9B-0C1D2E3F4A5B","timestamp":"31 Jan 2025","totalDuration":1,"chunkCount":1,
            "chunkDurations":[],"transcriptionTimes":[],"finalTextLength":0,"hadErrors":false,"errorMessages":[]}])",
    };
    std::vector<std::string> damaged(std::begin(contents), std::end(contents));
    // One valid record with one member replaced.
    const std::pair<const char*, const char*> replacements[] = {
        { R"("chunkCount":1)", R"("chunkCount":1e10)" },
        { R"("chunkCount":1)", R"("chunkCount":3000000000)" },
        { R"("chunkCount":1)", R"("chunkCount":1.5)" },
        { R"("finalTextLength":0)", R"("finalTextLength":-1e10)" },
        { "2025-01-31T09:15:02Z", "2300-01-01T00:00:00Z" },
    };
    for (const auto& [from, to] : replacements) {
        std::string text = validFile;
        text.replace(text.find(from), std::string_view(from).size(), to);
        damaged.push_back(text);
    }
    for (const auto& content : damaged) {
        TemporaryDirectory folder;
        const auto file = folder / "recording_metrics.json";
        platform::writeFileAtomically(file, content);
        testing_support::LogRecorder log;
        MetricsLogger logger(file);
        // Waits because the file is read directly below. The single record found there shows that
        // the new log replaced the damaged content.
        logger.log(metrics(7)).waitForFinished();
        EXPECT_TRUE(log.contains(platform::LogLevel::error, "[MetricsLogger] Failed to load metrics: ")) << content;
        EXPECT_EQ(fileContent(file).size(), 1u) << content;
    }
}

TEST(MetricsLogger, SummaryAndRecordLines)
{
    MetricsLogger logger(std::nullopt);
    EXPECT_EQ(logger.getMetricsSummary().result(), "No recent recordings");

    testing_support::LogRecorder log;
    logger.log(metrics(5, 1.0, 1, true));
    logger.log(metrics(6, 2.0, 2));
    // The durations 1.0 and 2.0 average 1.5, as do the chunk counts 1 and 2, and one of the two
    // records had errors.
    EXPECT_EQ(logger.getMetricsSummary().result(),
        "Recording Metrics Summary (last 2 recordings):\n- Avg duration: 1.5s\n- Avg chunks: 1.5\n- Error rate: 1/2");
    EXPECT_TRUE(log.contains("[MetricsLogger] Recording metrics:\n  - Duration: 2.0s\n  - Chunks: 2\n"
                             "  - Text length: 6 chars\n  - Had errors: false"));

    // The summary takes the last ten, numbers 13 to 22, of which the five even ones have errors.
    // The two earlier records are out of range, or the average would not be exactly 10.0.
    for (int number = 0; number < 23; ++number)
        logger.log(metrics(number, 10.0, 3, number % 2 == 0));
    EXPECT_EQ(logger.getMetricsSummary().result(),
        "Recording Metrics Summary (last 10 recordings):\n- Avg duration: 10.0s\n- Avg chunks: 3.0\n- Error rate: "
        "5/10");
}

} // namespace
