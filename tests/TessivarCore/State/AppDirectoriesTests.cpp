/*
 * Checks how the application's folders are made on disk, how text is appended to a file, and how
 * the onboarding flag is read back. The folder tests work under a temporary directory and judge a
 * run by the folders it leaves, by its log lines and by the error it throws. The onboarding test
 * uses fake defaults instead of the disk.
 */
#include <gtest/gtest.h>

#include "Platform/Base/FileError.h"
#include "Platform/Base/Files.h"
#include "Support/FakeUserDefaults.h"
#include "Support/LogRecorder.h"
#include "Support/TemporaryDirectory.h"
#include "TessivarCore/State/AppDirectories.h"
#include "TessivarCore/State/DefaultsKeys.h"

namespace {

using testing_support::LogRecorder;
using testing_support::TemporaryDirectory;
namespace fs = std::filesystem;

// Keeps the records of one category, in the order they were logged, so that lines from other parts
// of the program cannot upset the exact comparisons below.
std::vector<std::string> fileManagerLines(const LogRecorder& log)
{
    std::vector<std::string> lines;
    for (const auto& record : log.records()) {
        if (record.category == "FileManager")
            lines.push_back(record.message);
    }
    return lines;
}

TEST(AppDirectories, CreatedOnceThenFound)
{
    TemporaryDirectory folder;
    const auto application = folder / "Tessivar";
    {
        LogRecorder log;
        tessivar::createAppDirectories(application);
        EXPECT_EQ(fileManagerLines(log),
            (std::vector<std::string> { "[FileManager] ✅ Created directory: " + application.string(),
                "[FileManager] ✅ Created directory: " + (application / "Models").string(),
                "[FileManager] ✅ Created directory: " + (application / "Transcripts").string() }));
    }
    // A second recorder, made after the first has gone, holds just the lines of the repeated run.
    LogRecorder log;
    tessivar::createAppDirectories(application);
    for (const auto& line : fileManagerLines(log))
        EXPECT_TRUE(line.starts_with("[FileManager] Directory already exists: ")) << line;
    // The loop above would also pass on an empty list, so the count is checked too.
    EXPECT_EQ(fileManagerLines(log).size(), 3u);
}

TEST(AppDirectories, AFileInTheWayStopsTheRun)
{
    for (const char* blocked : { "Models", "Transcripts" }) {
        TemporaryDirectory folder;
        const auto application = folder / "Tessivar";
        platform::createDirectories(application);
        platform::writeFileAtomically(application / blocked, "");
        try {
            tessivar::createAppDirectories(application);
            ADD_FAILURE() << "no error for " << blocked;
        } catch (const tessivar::AppDirectoriesError& error) {
            EXPECT_EQ(
                std::string(error.what()), "Path exists but is not a directory: " + (application / blocked).string());
            EXPECT_EQ(tessivar::AppDirectoriesError::code, 1);
        }
        // The folders are made in order, Models before Transcripts. With Models blocked the run
        // stops before it reaches Transcripts, so nothing exists there; with Transcripts blocked,
        // what exists is the blocking file itself.
        EXPECT_EQ(fs::exists(application / "Transcripts"), std::string(blocked) == "Transcripts");
    }
    EXPECT_EQ(tessivar::tessivarDocumentsURL(), platform::applicationSupportDirectory() / "Tessivar");
}

TEST(AppDirectories, AppendToFile)
{
    TemporaryDirectory folder;
    tessivar::appendToFile("first", folder / "log.txt");
    tessivar::appendToFile(" second ✅", folder / "log.txt");
    EXPECT_EQ(platform::readFile(folder / "log.txt"), "first second ✅");
    // Appending creates a missing file but not a missing parent folder.
    EXPECT_THROW(tessivar::appendToFile("x", folder / "missing" / "log.txt"), platform::FileError);
    EXPECT_FALSE(fs::exists(folder / "missing"));
    EXPECT_THROW(tessivar::appendToFile("x", folder.path()), platform::FileError);
}

TEST(OnboardingFlag, FalseUntilSet)
{
    testing_support::FakeUserDefaults defaults;
    EXPECT_FALSE(tessivar::hasCompletedOnboarding(defaults));
    tessivar::setHasCompletedOnboarding(defaults, true);
    EXPECT_TRUE(tessivar::hasCompletedOnboarding(defaults));
}

} // namespace
