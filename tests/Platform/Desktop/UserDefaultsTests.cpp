/*
 * Checks that settings keep their types and survive restarts, damage, read-only folders and kills.
 * Most tests write through one JsonUserDefaults and then judge the result from the disk, by
 * opening another on the same path or by reading the raw bytes and mode bits. Damage is planted in
 * the file before the store is constructed, since construction is where loading happens and where
 * loadProblem is set. Tests about permissions change the folder's mode first and do their saving
 * under a ScopedFilesystemUser. The last test uses the in-memory fake to pin down how one stored
 * value reads as different types.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include <sys/stat.h>

#include "Platform/Base/Files.h"
#include "Platform/Desktop/JsonUserDefaults.h"
#include "Platform/Desktop/UserDefaultsFile.h"
#include "Support/FakeUserDefaults.h"
#include "Support/LogRecorder.h"
#include "Support/SaveKiller.h"
#include "Support/ScopedFilesystemUser.h"
#include "Support/TemporaryDirectory.h"

namespace {

using platform::DefaultsData;
using platform::DefaultsValue;
using platform::JsonUserDefaults;
using platform::UserDefaultsProblem;
using testing_support::TemporaryDirectory;
namespace fs = std::filesystem;

// 2025-01-31 09:15:02 in the test's time zone does not matter: only the
// suffix's presence is checked by name, so any fixed instant serves.
auto fixedClock()
{
    return [] { return std::chrono::system_clock::time_point(std::chrono::seconds(1738314902)); };
}

mode_t modeOf(const fs::path& path)
{
    // The zeroed struct makes a failed stat read as mode 0, which matches none of the modes
    // expected below.
    struct stat status { };
    ::stat(path.c_str(), &status);
    // The mask drops the file type bits, leaving the permissions alone to compare.
    return status.st_mode & 0777;
}

std::vector<fs::path> setAsideFiles(const fs::path& folder)
{
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with("settings.json.damaged-"))
            found.push_back(entry.path());
    }
    return found;
}

TEST(JsonUserDefaults, EveryTypeSurvivesARestart)
{
    TemporaryDirectory folder;
    const auto file = folder / "Tessivar" / "settings.json";
    // The values sit where a careless format loses something: the integer is one past 2^53 in
    // size, so a detour through double would change it, and the explicit length of 7 keeps the
    // data's leading zero byte, where a plain C string would end.
    const std::vector<std::pair<std::string, DefaultsValue>> values = {
        { "bool", true },
        { "integer", std::int64_t { -9007199254740993 } },
        { "wholeDouble", 15.0 },
        { "double", 0.1 },
        { "infinity", std::numeric_limits<double>::infinity() },
        { "string", std::string("Grüße \"quoted\" 🧹") },
        { "data", DefaultsData { std::string("\x00\xff\x89PNG\r\n", 7) } },
    };
    {
        // The inner scope ends the writing store before the second one opens the file, so what is
        // read back can only come from the disk.
        JsonUserDefaults defaults(file);
        for (const auto& [key, value] : values)
            defaults.setValue(key, value);
        defaults.set("removed", "gone");
        defaults.removeValue("removed");
    }
    JsonUserDefaults reread(file);
    for (const auto& [key, value] : values)
        EXPECT_EQ(reread.value(key), value) << key;
    EXPECT_FALSE(reread.contains("removed"));
    EXPECT_FALSE(reread.loadProblem());
    // A whole double stays a double, and an integer an integer.
    EXPECT_TRUE(std::holds_alternative<double>(*reread.value("wholeDouble")));
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(modeOf(file.parent_path()), 0700u);
}

TEST(JsonUserDefaults, FileIsTypedJson)
{
    TemporaryDirectory folder;
    JsonUserDefaults defaults(folder / "settings.json");
    defaults.set("autoPasteEnabled", true);
    defaults.set("userPersonas", DefaultsData { "[]" });
    // Read while the store is still alive, so set itself must have saved. Each value is wrapped in
    // an object naming its type, and data is base64: the two bytes of "[]" become "W10=".
    EXPECT_EQ(platform::readFile(folder / "settings.json"),
        "{\n  \"autoPasteEnabled\": {\n    \"bool\": true\n  },\n"
        "  \"userPersonas\": {\n    \"data\": \"W10=\"\n  }\n}\n");
}

TEST(JsonUserDefaults, DamagedFileIsSetAsideAndReportedOnce)
{
    // Each content breaks a different rule: JSON cut short, a root that is no object, a value
    // without its type, bad base64, a fraction as an integer, 2^63, which is one above the largest
    // int64, and bytes that are not UTF-8.
    const char* damagedContents[] = {
        "{\"autoPasteEnabled\": {\"bool\": tru",
        "[1, 2]",
        "{\"autoPasteEnabled\": true}",
        "{\"icon\": {\"data\": \"not base64!\"}}",
        "{\"count\": {\"integer\": 1.5}}",
        "{\"count\": {\"integer\": 9223372036854775808}}",
        "\xff\xfe",
    };
    for (const char* damaged : damagedContents) {
        SCOPED_TRACE(damaged);
        TemporaryDirectory folder;
        const auto file = folder / "settings.json";
        platform::writeFileAtomically(file, damaged);
        testing_support::LogRecorder log;

        JsonUserDefaults defaults(file, fixedClock());
        ASSERT_TRUE(defaults.loadProblem());
        EXPECT_NE(defaults.loadProblem()->message.find("could not be read"), std::string::npos);
        EXPECT_EQ(log.count("could not be read"), 1u);
        std::vector<std::string> told;
        // The problem arose in the constructor, before there was an observer, so registering one
        // has to deliver it at once.
        defaults.setProblemObserver([&](const UserDefaultsProblem& problem) { told.push_back(problem.message); });
        EXPECT_EQ(told.size(), 1u);

        // A damaged file must not block later saves: the new setting goes to a fresh settings.json
        // while the damaged bytes stay under the other name.
        defaults.set("soundFeedbackEnabled", false);
        const auto keptAside = setAsideFiles(folder.path());
        ASSERT_EQ(keptAside.size(), 1u);
        EXPECT_EQ(platform::readFile(keptAside[0]), damaged);
        EXPECT_EQ(JsonUserDefaults(file).boolean("soundFeedbackEnabled"), false);
        // The successful save adds no second report.
        EXPECT_EQ(told.size(), 1u);
    }
}

TEST(JsonUserDefaults, EarlierDamagedFilesAreNeverReplaced)
{
    TemporaryDirectory folder;
    const auto file = folder / "settings.json";
    for (const char* damaged : { "first", "second" }) {
        platform::writeFileAtomically(file, damaged);
        // Constructing the store is enough to set the file aside; nothing is set. Both rounds use
        // the same instant, so the second file would get the first one's name if the time alone
        // decided it.
        JsonUserDefaults defaults(file, fixedClock());
    }
    auto keptAside = setAsideFiles(folder.path());
    // Directory order is unspecified. Sorting by name also requires that the later file's name
    // sorts after the earlier one's.
    std::sort(keptAside.begin(), keptAside.end());
    ASSERT_EQ(keptAside.size(), 2u);
    EXPECT_EQ(platform::readFile(keptAside[0]), "first");
    EXPECT_EQ(platform::readFile(keptAside[1]), "second");
}

// The user made the settings folder read-only. The folder stays so: the
// settings are not saved, the user is told once, and the old file is kept.
TEST(JsonUserDefaults, ReadOnlyFolderOfTheUserKeepsTheOldFileAndTellsOnce)
{
    TemporaryDirectory folder;
    const auto settings = folder / "Tessivar";
    const auto file = settings / "settings.json";
    // This first save creates the folder and the file whose bytes must outlast the failed saves
    // below.
    JsonUserDefaults(file).set("historyRetentionDays", 7);
    const std::string before = platform::readFile(file);
    ::chmod(folder.path().c_str(), 0755);
    testing_support::ScopedFilesystemUser::handOver(settings);
    ::chmod(settings.c_str(), 0555);

    std::vector<std::string> told;
    {
        // Root may write into a folder whatever its mode bits say, so the failure shows only for
        // an ordinary user.
        testing_support::ScopedFilesystemUser ordinaryUser;
        JsonUserDefaults defaults(file);
        defaults.setProblemObserver([&](const UserDefaultsProblem& problem) { told.push_back(problem.message); });
        defaults.set("historyRetentionDays", 14);
        defaults.set("autoPasteEnabled", true);
        EXPECT_EQ(defaults.integer("historyRetentionDays"), 14) << "the change holds for this run";
    }
    // The folder was 0555; without group and others that is 0500, and the owner's missing write
    // bit is not added back.
    EXPECT_EQ(modeOf(settings), 0500u) << "others lose their access, the owner keeps the folder read-only";
    ::chmod(settings.c_str(), 0700);
    // Two calls to set failed to save, yet one message arrived.
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("could not save its settings"), std::string::npos) << told[0];
    EXPECT_EQ(platform::readFile(file), before);
}

TEST(JsonUserDefaults, DamagedFileThatCannotBeSetAsideIsNeverWritten)
{
    TemporaryDirectory folder;
    const auto file = folder / "settings.json";
    platform::writeFileAtomically(file, "garbage");
    ::chmod(file.c_str(), 0644);
    // Renaming a file needs write permission on its folder, so taking that away blocks setting it
    // aside. The file itself stays readable, so it is its content that is found damaged.
    fs::permissions(
        folder.path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read | fs::perms::others_exec);
    {
        testing_support::ScopedFilesystemUser ordinaryUser;
        JsonUserDefaults defaults(file);
        ASSERT_TRUE(defaults.loadProblem());
        EXPECT_NE(defaults.loadProblem()->message.find("left as it is"), std::string::npos);
        defaults.set("autoPasteEnabled", true);
        // The new value holds in memory although the file was left alone.
        EXPECT_EQ(defaults.boolean("autoPasteEnabled"), true);
    }
    fs::permissions(folder.path(), fs::perms::owner_all);
    EXPECT_EQ(platform::readFile(file), "garbage");
    EXPECT_TRUE(setAsideFiles(folder.path()).empty());
}

// Killed while it saves, the settings are the old ones or the new ones, whole
// and their owner's alone from the first byte; the next start leaves no
// staging file behind.
TEST(JsonUserDefaults, AKillWhileSavingLeavesWholePrivateSettings)
{
    using testing_support::SaveKiller;
    using Moment = SaveKiller::Moment;
    // A note is one letter repeated, and neighbouring rounds use different letters. A cut-off save
    // then shows in the length, and a mix of two saves as a second letter.
    constexpr std::size_t noteSize = 512 * 1024;
    const auto noteOf = [](int number) { return std::string(noteSize, static_cast<char>('a' + number % 26)); };
    TemporaryDirectory folder;
    const auto file = folder / "settings.json";
    // All notes have the same length, so the encoded size of round 0 tells the killer how large a
    // complete staging file is in every round.
    const auto stagedSize = platform::UserDefaultsFile::encode({ { "note", noteOf(0) } }).size();
    const SaveKiller killer(folder.path(), stagedSize);
    const auto save = [&](int number) { JsonUserDefaults(file).set("note", noteOf(number)); };

    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // The rounds cycle through the moments: 0 is atStart, 1 whileStaging, 2 onceStaged, 3
        // atStart again, ten rounds for each.
        const Moment moment = std::array { Moment::atStart, Moment::whileStaging, Moment::onceStaged }[round % 3];
        ASSERT_TRUE(killer.killDuring(round, moment, save));
        // Staging files must be looked at before the restart below, which removes them.
        for (const auto& staging : SaveKiller::stagingFiles(folder.path()))
            EXPECT_EQ(modeOf(staging), 0600u) << staging;
        if (fs::exists(file)) {
            EXPECT_EQ(modeOf(file), 0600u);
        }

        JsonUserDefaults restarted(file);
        EXPECT_FALSE(restarted.loadProblem());
        const auto note = restarted.string("note");
        // There may be no note yet, if every save so far was killed before it took effect.
        if (note) {
            EXPECT_EQ(note->size(), noteSize);
            EXPECT_EQ(note->find_first_not_of(note->front()), std::string::npos) << "one save, whole";
        }
        EXPECT_TRUE(SaveKiller::stagingFiles(folder.path()).empty());
    }
}

TEST(UserDefaults, TypedReadings)
{
    testing_support::FakeUserDefaults defaults;
    defaults.set("true", true);
    defaults.set("seven", 7);
    defaults.set("sevenAsDouble", 7.0);
    defaults.set("sevenAndAHalf", 7.5);
    defaults.set("text", "yes");
    defaults.set("zeroText", "0");
    defaults.set("bytes", DefaultsData { "x" });

    EXPECT_EQ(defaults.integer("seven"), 7);
    // A double reads as an integer only when it is whole: 7.0 gives 7, while 7.5 gives nothing and
    // is not rounded.
    EXPECT_EQ(defaults.integer("sevenAsDouble"), 7);
    EXPECT_EQ(defaults.integer("sevenAndAHalf"), std::nullopt);
    EXPECT_EQ(defaults.integer("text"), std::nullopt);
    EXPECT_EQ(defaults.number("seven"), 7.0);
    EXPECT_EQ(defaults.number("text"), std::nullopt);
    // boolean accepts a stored bool alone, whereas booleanReading below also interprets numbers
    // and text.
    EXPECT_EQ(defaults.boolean("seven"), std::nullopt);
    EXPECT_EQ(defaults.string("bytes"), std::nullopt);

    const std::pair<const char*, bool> readings[] = {
        { "true", true },
        { "seven", true },
        { "sevenAndAHalf", true },
        { "text", true },
        { "zeroText", false },
        { "bytes", false },
        { "missing", false },
    };
    // booleanReading gives a plain answer for each key: nonzero numbers and "yes" are true; "0",
    // raw bytes and a missing key are false.
    for (const auto& [key, expected] : readings)
        EXPECT_EQ(defaults.booleanReading(key), expected) << key;
}

} // namespace
