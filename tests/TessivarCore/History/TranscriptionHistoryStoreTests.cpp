#include <gtest/gtest.h>

#include <ctime>

#include <sys/stat.h>

#include "Platform/Base/Files.h"
#include "Support/LogRecorder.h"
#include "Support/ScopedEnvironment.h"
#include "Support/ScopedFilesystemUser.h"
#include "Support/TemporaryDirectory.h"
#include "TessivarCore/History/HistoryFile.h"
#include "TessivarCore/History/TranscriptionHistoryStore.h"

namespace {

using namespace std::chrono;
using tessivar::TranscriptionHistoryStore;
using tessivar::TranscriptionRecord;
using tessivar::Uuid;
using testing_support::TemporaryDirectory;
namespace fs = std::filesystem;

const tessivar::TimePoint now = sys_days(2025y / 3 / 30) + 12h;

TranscriptionRecord recordAt(tessivar::TimePoint time, std::string text = "hello")
{
    TranscriptionRecord record;
    record.id = Uuid::random();
    record.timestamp = time;
    record.duration = 2;
    record.rawText = text;
    record.processedText = text;
    return record;
}

struct HistoryStoreTest : testing::Test {
    HistoryStoreTest()
    {
        environment.set("TZ", "UTC");
        ::tzset();
    }
    ~HistoryStoreTest() override { ::tzset(); }

    std::vector<TranscriptionRecord> all() { return store.getAll().result(); }

    testing_support::ScopedEnvironment environment;
    TemporaryDirectory folder;
    fs::path history = folder / "Tessivar" / "History";
    TranscriptionHistoryStore store { history, [] { return now; } };
};

mode_t modeOf(const fs::path& path)
{
    struct stat status { };
    ::stat(path.c_str(), &status);
    return status.st_mode & 0777;
}

TEST_F(HistoryStoreTest, AddedRecordsListNewestFirstInPrivateFiles)
{
    testing_support::LogRecorder log;
    const auto older = recordAt(now - 1h, "older");
    const auto newer = recordAt(now, "newer");
    store.add(older);
    store.add(newer).waitForFinished();

    const auto records = all();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].processedText, "newer");
    EXPECT_EQ(records[1].id, older.id);
    EXPECT_EQ(platform::readFile(history / newer.fileName()), tessivar::renderHistoryFile(newer));
    EXPECT_EQ(modeOf(history), 0700u);
    EXPECT_EQ(modeOf(history / newer.fileName()), 0600u);
    EXPECT_TRUE(log.contains("[History] Created history directory at " + history.string()));
    EXPECT_TRUE(log.contains("[History] Saved transcription " + newer.id.toString().substr(0, 8)));
    EXPECT_TRUE(log.contains(platform::LogLevel::debug, "[History] Loaded 2 records"));
}

TEST_F(HistoryStoreTest, OtherFilesAreIgnoredOrOnlyCounted)
{
    store.add(recordAt(now)).waitForFinished();
    platform::writeFileAtomically(history / "notes.MD", tessivar::renderHistoryFile(recordAt(now)));
    platform::writeFileAtomically(history / "broken.md", "not a record");
    platform::writeFileAtomically(history / "readme.txt", "x");

    EXPECT_EQ(all().size(), 1u);
    EXPECT_EQ(store.count().result(), 2);
    EXPECT_EQ(store.deleteOlderThan(1).result(), 0);
    EXPECT_TRUE(fs::exists(history / "broken.md"));
    EXPECT_EQ(store.deleteAll().result(), 2);
    EXPECT_TRUE(fs::exists(history / "notes.MD"));
    EXPECT_TRUE(fs::exists(history / "readme.txt"));
}

TEST_F(HistoryStoreTest, RemoveTakesTheFirstFileWithTheId)
{
    auto record = recordAt(now);
    store.add(record);
    store.add(recordAt(now - 1min)).waitForFinished();
    store.remove(Uuid::random());
    EXPECT_EQ(all().size(), 2u);
    store.remove(record.id);
    const auto left = all();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_NE(left[0].id, record.id);
}

TEST_F(HistoryStoreTest, RetentionCountsCalendarDaysBackFromTheClock)
{
    store.add(recordAt(now - days(30) - 1s, "just over"));
    store.add(recordAt(now - days(29) - 23h, "just under"));
    store.add(recordAt(now - days(400), "ancient")).waitForFinished();

    EXPECT_EQ(store.deleteOlderThan(0).result(), 0);
    EXPECT_EQ(store.deleteOlderThan(-3).result(), 0);
    testing_support::LogRecorder log;
    EXPECT_EQ(store.deleteOlderThan(30).result(), 2);
    EXPECT_TRUE(log.contains("[History] Cleaned up 2 records older than 30 days"));
    const auto left = all();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].processedText, "just under");
}

TEST_F(HistoryStoreTest, RecordDatedBeyondTheClockIsKeptByTheCleanUp)
{
    auto text = tessivar::renderHistoryFile(recordAt(now));
    const auto stamp = text.find("2025-03-30T12:00:00Z");
    ASSERT_NE(stamp, std::string::npos);
    text.replace(stamp, 20, "2300-01-01T00:00:00Z");
    store.add(recordAt(now)).waitForFinished();
    platform::writeFileAtomically(history / "future.md", text);

    EXPECT_EQ(store.deleteOlderThan(30).result(), 0);
    EXPECT_TRUE(fs::exists(history / "future.md"));
    EXPECT_EQ(all().size(), 1u);
}

TEST_F(HistoryStoreTest, SearchMatchesAnyTextInAnyCase)
{
    auto withApp = recordAt(now, "plain");
    withApp.appName = "Mail";
    auto rewritten = recordAt(now - 1s, "Grüße from Paris");
    rewritten.rawText = "um greetings";
    store.add(withApp);
    store.add(rewritten).waitForFinished();

    EXPECT_EQ(store.search("").result().size(), 2u);
    EXPECT_EQ(store.search("MAIL").result().size(), 1u);
    EXPECT_EQ(store.search("GRÜSSE").result().size(), 0u);
    EXPECT_EQ(store.search("GRÜẞE").result().size(), 1u);
    EXPECT_EQ(store.search("um gree").result().size(), 1u);
    EXPECT_EQ(store.search("nowhere").result().size(), 0u);
}

TEST_F(HistoryStoreTest, ReadOnlyFolderLosesNoFileAndTellsWhy)
{
    const auto kept = recordAt(now - 1h, "kept");
    store.add(kept).waitForFinished();
    const std::string before = platform::readFile(history / kept.fileName());
    ::chmod(folder.path().c_str(), 0755);
    ::chmod((folder / "Tessivar").c_str(), 0755);
    ::chmod(history.c_str(), 0555);
    ::chmod((history / kept.fileName()).c_str(), 0644);

    testing_support::LogRecorder log;
    {
        testing_support::ScopedFilesystemUser ordinaryUser;
        TranscriptionHistoryStore readOnly(history, [] { return now; });
        auto replacing = kept;
        replacing.processedText = "changed";
        readOnly.add(replacing).waitForFinished();
        EXPECT_EQ(readOnly.deleteAll().result(), 0);
        EXPECT_EQ(readOnly.getAll().result().size(), 1u);
    }
    ::chmod(history.c_str(), 0700);
    EXPECT_TRUE(log.contains(platform::LogLevel::error, "[History] Failed to save transcription: "));
    EXPECT_TRUE(log.contains(platform::LogLevel::error, "[History] Failed to delete all records: "));
    EXPECT_EQ(platform::readFile(history / kept.fileName()), before);
}

TEST_F(HistoryStoreTest, MissingFolderListsNothingAndIsMadeOnDemand)
{
    platform::writeFileAtomically(folder / "Tessivar", "a file where the folder should be");
    testing_support::LogRecorder log;
    EXPECT_TRUE(all().empty());
    EXPECT_TRUE(log.contains(platform::LogLevel::error, "[History] Failed to create history directory: "));
    EXPECT_TRUE(log.contains(platform::LogLevel::error, "[History] Failed to load records: "));
    EXPECT_EQ(store.count().result(), 0);
}

} // namespace
