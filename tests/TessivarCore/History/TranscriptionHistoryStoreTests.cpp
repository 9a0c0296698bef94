/*
 * Runs the history store on a real temporary folder and checks saving, listing, searching,
 * deleting, retention and what becomes of interrupted saves. The store answers through futures and
 * handles calls in the order they were made, so a test waits on the last one before it touches the
 * folder itself. Clock and time zone are fixed, which makes ages and file names predictable. A
 * restart is played by building a second store on the same folder, since leftover staging files
 * are settled when a store starts. Other tests take away permissions or disk space and check that
 * no saved record is lost.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ctime>

#include <sys/stat.h>

#include "Platform/Base/Files.h"
#include "Support/LimitedDisk.h"
#include "Support/LogRecorder.h"
#include "Support/SaveKiller.h"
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

// Noon in UTC, so offsets of a few hours stay within the same calendar day.
const tessivar::TimePoint now = sys_days(2025y / 3 / 30) + 12h;

// Raw and processed text are the same unless a test changes one. The id is random, so two calls
// with equal arguments still give two different records.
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
        // File names use local time, so the zone is fixed, and tzset makes the C library take up
        // the change.
        environment.set("TZ", "UTC");
        ::tzset();
    }
    ~HistoryStoreTest() override { ::tzset(); }

    std::vector<TranscriptionRecord> all() { return store.getAll().result(); }

    testing_support::ScopedEnvironment environment;
    TemporaryDirectory folder;
    fs::path history = folder / "Tessivar" / "History";
    // Declared after the folder, so the store is destroyed while its directory still exists. The
    // History folder itself is not created here; the store makes it when first used.
    TranscriptionHistoryStore store { history, [] { return now; } };
};

mode_t modeOf(const fs::path& path)
{
    struct stat status { };
    ::stat(path.c_str(), &status);
    // Drops the file type bits, leaving the permissions to compare with octal values.
    return status.st_mode & 0777;
}

// A large record whose number is in its id, so that a record read back tells
// which save it came from and whether it is whole.
TranscriptionRecord numbered(int number)
{
    // Used for both raw and processed text, so one file takes more than 512 KiB. That is far more
    // than the limited disk below can hold.
    constexpr std::size_t textSize = 256 * 1024;
    std::array<std::uint8_t, 16> bytes {};
    // The number is split over the last two bytes, high byte first: 300 is stored as 1 and 44, and
    // numberOf gets it back as 1 * 256 + 44. Numbers above 65535 would not survive.
    bytes[14] = static_cast<std::uint8_t>(number >> 8);
    bytes[15] = static_cast<std::uint8_t>(number);
    // The seconds keep the file names apart. A name carries only the first eight digits of the id,
    // and these are the same for all numbered records.
    auto record = recordAt(now + seconds(number), std::string(textSize, static_cast<char>('a' + number % 26)));
    record.id = Uuid(bytes);
    return record;
}

int numberOf(const TranscriptionRecord& record)
{
    return record.id.bytes()[14] << 8 | record.id.bytes()[15];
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
    // The stored bytes are exactly what the renderer gives, under the name the record derives for
    // itself.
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
    // Holds a valid record, but the extension is matched by case, so the store passes it over.
    platform::writeFileAtomically(history / "notes.MD", tessivar::renderHistoryFile(recordAt(now)));
    platform::writeFileAtomically(history / "broken.md", "not a record");
    platform::writeFileAtomically(history / "readme.txt", "x");

    EXPECT_EQ(all().size(), 1u);
    // Counting goes by file name and includes broken.md, while listing has to parse each file and
    // leaves it out.
    EXPECT_EQ(store.count().result(), 2);
    // The clean-up spares a file it cannot read as a record, as its age is unknown. deleteAll goes
    // by the extension and takes broken.md along.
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
    // An id that no file has removes nothing.
    store.remove(Uuid::random());
    EXPECT_EQ(all().size(), 2u);
    store.remove(record.id);
    const auto left = all();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_NE(left[0].id, record.id);
}

TEST_F(HistoryStoreTest, RetentionCountsCalendarDaysBackFromTheClock)
{
    // Thirty days before the clock is 28 February, 12:00:00. This record is one second older and
    // goes; the next one, from 13:00 that day, stays.
    store.add(recordAt(now - days(30) - 1s, "just over"));
    store.add(recordAt(now - days(29) - 23h, "just under"));
    store.add(recordAt(now - days(400), "ancient")).waitForFinished();

    // Zero or fewer days turns the clean-up off. Taken literally, zero would delete everything up
    // to the present moment.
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
    // The date is changed in the rendered text, since a time this late cannot be relied on to fit
    // a TimePoint. The parser refuses the year, so the file is not listed, yet it must stay on
    // disk: a date that wrapped around into the past would get it deleted.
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
    // The raw text is changed below, so "um gree" can only match there and the umlaut only in the
    // processed text.
    auto rewritten = recordAt(now - 1s, "Grüße from Paris");
    rewritten.rawText = "um greetings";
    store.add(withApp);
    store.add(rewritten).waitForFinished();

    EXPECT_EQ(store.search("").result().size(), 2u);
    EXPECT_EQ(store.search("MAIL").result().size(), 1u);
    // Case folding works letter by letter: ß is not expanded to SS, so this finds nothing, while
    // the capital ẞ in the next search matches it.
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
        // Permission bits do not hold back root, so the store works as an ordinary user here. The
        // outer folders and the record were opened for reading above, which leaves the
        // write-protected history folder as the only obstacle.
        testing_support::ScopedFilesystemUser ordinaryUser;
        TranscriptionHistoryStore readOnly(history, [] { return now; });
        // Keeps id and timestamp and so the file name, which aims the save at the existing file. A
        // store that cleared the old file before writing would lose it here.
        auto replacing = kept;
        replacing.processedText = "changed";
        readOnly.add(replacing).waitForFinished();
        // Removing a file takes write permission on its folder, so nothing is deleted and the
        // count says so.
        EXPECT_EQ(readOnly.deleteAll().result(), 0);
        EXPECT_EQ(readOnly.getAll().result().size(), 1u);
    }
    ::chmod(history.c_str(), 0700);
    EXPECT_TRUE(log.contains(platform::LogLevel::error, "[History] Failed to save transcription: "));
    EXPECT_TRUE(log.contains(platform::LogLevel::error, "[History] Failed to delete all records: "));
    EXPECT_EQ(platform::readFile(history / kept.fileName()), before);
}

// The browser's listing tells a folder it may not read from an empty one,
// and reading it loses nothing.
TEST_F(HistoryStoreTest, ListingTellsAnUnreadableFolderFromAnEmptyHistory)
{
    EXPECT_EQ(store.list().result().problem, std::nullopt) << "a new, empty history";
    const auto kept = recordAt(now - 1h, "kept");
    store.add(kept).waitForFinished();
    ::chmod(folder.path().c_str(), 0755);
    ::chmod((folder / "Tessivar").c_str(), 0755);
    ::chmod(history.c_str(), 0);
    {
        testing_support::ScopedFilesystemUser ordinaryUser;
        TranscriptionHistoryStore unreadable(history, [] { return now; });
        const auto listing = unreadable.list().result();
        EXPECT_TRUE(listing.records.empty());
        ASSERT_TRUE(listing.problem);
        // The message names the folder and the system's reason, so the user can tell what to
        // repair.
        EXPECT_NE(listing.problem->find(history.string()), std::string::npos) << *listing.problem;
        EXPECT_NE(listing.problem->find("Permission denied"), std::string::npos) << *listing.problem;
    }
    ::chmod(history.c_str(), 0700);
    // With access restored the record is listed again, so the failed reading changed nothing.
    EXPECT_EQ(store.list().result().records.size(), 1u);
}

// Staging files as a kill leaves them, each settled at the start: put in
// place when it holds a whole record that is not in the history yet, removed
// otherwise.
TEST_F(HistoryStoreTest, TheStartSettlesStagingFilesThatKillsLeft)
{
    EXPECT_EQ(store.count().result(), 0) << "makes the folder";
    const auto kept = recordAt(now - 1h, "kept");
    store.add(kept).waitForFinished();
    // Each case is one staging file. Both the bytes it holds and whether its name gives the full
    // size decide what the store can know about it.
    struct Case {
        const char* name;
        TranscriptionRecord record;
        std::size_t cut; // bytes missing at the end
        bool statesItsSize; // earlier versions did not
        bool recovered;
    };
    // Without its last five bytes, "cut short" still parses, as a record with the text "cut", so
    // only the stated size gives it away. The words "empty" and "hello" are equally long, so
    // cutting the size of a "hello" record leaves no bytes at all. The header case keeps 30 bytes
    // and ends inside the id.
    const Case cases[] = {
        { "whole", recordAt(now - 1min, "whole"), 0, true, true },
        { "cut short", recordAt(now - 2min, "cut short"), 5, true, false },
        { "empty", recordAt(now - 3min, "empty"), tessivar::renderHistoryFile(recordAt(now)).size(), true, false },
        { "of an earlier version", recordAt(now - 4min, "earlier"), 0, false, true },
        { "of an earlier version, cut in its header", recordAt(now - 5min, "hello"),
            tessivar::renderHistoryFile(recordAt(now)).size() - 30, false, false },
        { "already in the history", kept, 0, true, false },
    };
    std::vector<fs::path> stagings;
    for (const auto& example : cases) {
        const std::string text = tessivar::renderHistoryFile(example.record);
        const auto target = history / example.record.fileName();
        // The second form has no size in its name, so such a file can only be judged by its
        // content.
        stagings.push_back(example.statesItsSize ? platform::stagingSibling(target, text.size())
                                                 : fs::path(target.string() + ".tmp-3-5df53742"));
        platform::writeFileAtomically(stagings.back(), text.substr(0, text.size() - example.cut));
    }
    testing_support::LogRecorder log;
    TranscriptionHistoryStore restarted(history, [] { return now; });
    const auto records = restarted.getAll().result();
    for (std::size_t index = 0; index < std::size(cases); ++index) {
        const auto& example = cases[index];
        SCOPED_TRACE(example.name);
        const auto found = std::count_if(records.begin(), records.end(),
            [&](const TranscriptionRecord& record) { return record.id == example.record.id; });
        // The record already in the history must be found once, not twice, even though its staging
        // file holds a whole copy.
        EXPECT_EQ(found, example.recovered || example.record.id == kept.id ? 1 : 0);
        EXPECT_FALSE(fs::exists(stagings[index]));
        if (example.recovered) {
            EXPECT_EQ(modeOf(history / example.record.fileName()), 0600u);
            EXPECT_TRUE(log.contains("[History] Recovered transcription " + example.record.id.toString().substr(0, 8)));
        }
    }
    EXPECT_EQ(platform::readFile(history / kept.fileName()), tessivar::renderHistoryFile(kept));
    EXPECT_TRUE(log.contains("[History] Removed a leftover staging file: " + stagings[1].filename().string()));
}

// Killed while it saves, a dictation is in the history whole or not at all
// once the store starts again: a staging file that holds the whole record is
// put in place, one cut short is removed, and every file is its owner's alone.
TEST_F(HistoryStoreTest, AKilledSaveIsRecoveredWholeOrRemovedAtTheNextStart)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "each save runs in a forked child, whose first thread the thread sanitizer leaves hanging";
#endif
    using testing_support::SaveKiller;
    using Moment = SaveKiller::Moment;
    EXPECT_EQ(store.count().result(), 0) << "makes the folder";
    // Numbered records all render to the same length, so the size of number 0 holds for each of
    // them.
    const SaveKiller killer(history, tessivar::renderHistoryFile(numbered(0)).size());
    // Builds its own store because it runs in a forked child, and a fork carries over only the
    // calling thread.
    const auto save = [&](int number) {
        TranscriptionHistoryStore saving(history, [] { return now; });
        saving.add(numbered(number)).waitForFinished();
    };
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // The three moments take turns, which gives each of them ten of the 30 rounds.
        const Moment moment = std::array { Moment::atStart, Moment::whileStaging, Moment::onceStaged }[round % 3];
        // A new number in each round, so a record kept from an earlier round cannot pass for this
        // one.
        const int first = 2 * round;
        ASSERT_TRUE(killer.killDuring(first, moment, save));
        // Checked before the restart: the text has to be private while it is still being staged,
        // not only once it is in place.
        for (const auto& staging : SaveKiller::stagingFiles(history))
            EXPECT_EQ(modeOf(staging), 0600u) << staging;

        TranscriptionHistoryStore restarted(history, [] { return now; });
        const auto records = restarted.getAll().result();
        EXPECT_TRUE(SaveKiller::stagingFiles(history).empty());
        bool firstIsKept = false;
        for (const auto& record : records) {
            SCOPED_TRACE("record " + std::to_string(numberOf(record)));
            // The expected text is made again from the number in the id, so a shortened or
            // mixed-up record would differ.
            EXPECT_EQ(record.processedText, numbered(numberOf(record)).processedText);
            EXPECT_EQ(modeOf(history / record.fileName()), 0600u);
            firstIsKept = firstIsKept || numberOf(record) == first;
        }
        // Only here is the outcome fixed. After a kill at an earlier moment the record may be
        // missing, but whatever is listed must be whole.
        if (moment == Moment::onceStaged) {
            EXPECT_TRUE(firstIsKept) << "every byte of it had been written";
        }
    }
}

// A full disk fails every save until room is made: a failed save yields a
// sentence for the user once for a run of failures, and again after a save
// that worked.
TEST_F(HistoryStoreTest, AFullDiskIsToldOnceForEveryRunOfFailedSaves)
{
    // With 64 KiB a numbered record cannot fit, while the small one can, so the test chooses which
    // saves fail.
    const testing_support::LimitedDisk disk(folder / "Tessivar", 64 * 1024);
    const auto small = recordAt(now - 1h, "small");
    std::vector<std::optional<std::string>> told;
    // Fail, fail, succeed, fail: the first failure is told, the second belongs to the same run and
    // stays silent, and the success in between makes the fourth save report again.
    for (const auto& record : { numbered(1), numbered(2), small, numbered(3) })
        told.push_back(store.add(record).result());
    ASSERT_EQ(told.size(), 4u);
    EXPECT_TRUE(told[0] && told[3]);
    EXPECT_FALSE(told[1] || told[2]);
    EXPECT_EQ(told[0],
        "Tessivar could not save your dictation to its history (the disk is full). Its text stays in "
        "the recent list until Tessivar quits.");
    const auto records = all();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].id, small.id);
    // Staged bytes left behind would also use up the little room that later saves need.
    EXPECT_TRUE(testing_support::SaveKiller::stagingFiles(history).empty()) << "a failed save leaves nothing";
}

TEST_F(HistoryStoreTest, MissingFolderListsNothingAndIsMadeOnDemand)
{
    // A plain file in place of the parent folder makes both creating and reading the history fail.
    // The calls still return, with an empty list and a count of zero, and the errors go to the
    // log.
    platform::writeFileAtomically(folder / "Tessivar", "a file where the folder should be");
    testing_support::LogRecorder log;
    EXPECT_TRUE(all().empty());
    EXPECT_TRUE(log.contains(platform::LogLevel::error, "[History] Failed to create history directory: "));
    EXPECT_TRUE(log.contains(platform::LogLevel::error, "[History] Failed to load records: "));
    EXPECT_EQ(store.count().result(), 0);
}

} // namespace
