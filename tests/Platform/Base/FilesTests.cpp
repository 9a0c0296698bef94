/*
 * Checks the file helpers on a real file system: which relative paths count as contained, and how
 * atomic writes replace, set permissions, fail and leave traces. Each test that touches the disk
 * works in its own temporary directory. Staging files are a shared theme: a finished write leaves
 * none, and the names of those left over tell the target and, where recorded, the intended size.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>

#include "Platform/Base/FileError.h"
#include "Platform/Base/Files.h"
#include "Support/TemporaryDirectory.h"

namespace {

using platform::FileError;
using testing_support::TemporaryDirectory;

TEST(Files, ContainedRelativePaths)
{
    struct Case {
        const char* path;
        bool contained;
    };
    // A dot-dot counts as a whole component, so "..hidden" passes. "a/./b", "a//b" and "a/" stay
    // inside but are refused, as a path must also be in its plain form. "a/../../b" goes one step
    // down and two up, ending outside.
    const Case cases[] = {
        { "Encoder.mlmodelc/coremldata.bin", true },
        { "a", true },
        { "..hidden", true },
        { "", false },
        { "/etc/passwd", false },
        { "../outside", false },
        { "a/../../b", false },
        { "a/./b", false },
        { "a//b", false },
        { "a/", false },
        { "a\\..\\b", false },
    };
    for (const auto& item : cases)
        EXPECT_EQ(platform::isContainedRelativePath(item.path), item.contained) << item.path;
}

TEST(Files, AtomicWriteReplacesAndLeavesNoStagingFile)
{
    TemporaryDirectory folder;
    const auto target = folder / "settings.json";
    platform::writeFileAtomically(target, "first");
    platform::writeFileAtomically(target, "second");
    EXPECT_EQ(platform::readFile(target), "second");
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path()))
        ++entries;
    // A forgotten staging file would make this 2 or more.
    EXPECT_EQ(entries, 1u);
}

// Keeps the permission bits and drops the file type. The status starts zeroed, so a failed stat
// gives 0, which matches no expected mode.
mode_t modeOf(const std::filesystem::path& path)
{
    struct stat status { };
    ::stat(path.c_str(), &status);
    return status.st_mode & 0777;
}

// A private file is its owner's alone whatever the creation mask; a file for
// everyone gets what the mask allows.
TEST(Files, AccessOfAWrittenFileDoesNotHangOnTheCreationMask)
{
    struct Case {
        mode_t mask;
        platform::FileAccess access;
        mode_t mode;
    };
    // For everyone the mask is taken off 0666: 0022 leaves 0644 and 0077 leaves 0600. Mask 0277
    // would cut a private 0600 down to 0400, so that mode cannot come from creation alone.
    const Case cases[] = {
        { 0022, platform::FileAccess::ownerOnly, 0600 },
        { 0000, platform::FileAccess::ownerOnly, 0600 },
        { 0277, platform::FileAccess::ownerOnly, 0600 },
        { 0022, platform::FileAccess::everyone, 0644 },
        { 0077, platform::FileAccess::everyone, 0600 },
    };
    // The cases replace the same file, so the mode of the previous one must not carry over.
    TemporaryDirectory folder;
    for (const auto& example : cases) {
        SCOPED_TRACE(
            std::to_string(example.mask) + (example.access == platform::FileAccess::ownerOnly ? " private" : ""));
        // The mask belongs to the whole process, so it is put back before anything is checked.
        const mode_t saved = ::umask(example.mask);
        platform::writeFileAtomically(folder / "file", "bytes", example.access);
        ::umask(saved);
        EXPECT_EQ(modeOf(folder / "file"), example.mode);
    }
}

TEST(Files, InterruptedWritesTellTheirTargetAndWhetherTheyAreWhole)
{
    TemporaryDirectory folder;
    const auto target = folder / "settings.json";
    struct Case {
        std::filesystem::path staging;
        std::optional<std::uintmax_t> intendedSize;
        bool whole;
    };
    // Every staging file gets 5 bytes. That completes the one meant to hold 5 and leaves the one
    // meant for 9 cut short; a name without a size can never be called whole.
    const Case cases[] = {
        { platform::stagingSibling(target, 5), 5, true },
        { platform::stagingSibling(target, 9), 9, false },
        { folder / "settings.json.tmp-7-5df53742", std::nullopt, false },
    };
    for (const auto& example : cases)
        platform::writeFileAtomically(example.staging, "12345");
    // An ordinary file that must be neither reported nor removed.
    platform::writeFileAtomically(folder / "other.json", "x");

    const auto writes = platform::interruptedWrites(folder.path());
    ASSERT_EQ(writes.size(), std::size(cases));
    for (const auto& example : cases) {
        SCOPED_TRACE(example.staging.filename().string());
        // Directory listings come in no fixed order, so the entry is looked up by its path.
        const auto write = std::find_if(
            writes.begin(), writes.end(), [&](const auto& found) { return found.staging == example.staging; });
        ASSERT_NE(write, writes.end());
        EXPECT_EQ(write->target, target);
        EXPECT_EQ(write->intendedSize, example.intendedSize);
        EXPECT_EQ(write->isWhole(), example.whole);
    }
    // Removes the target's leftovers, the whole one included.
    platform::removeInterruptedWrites(target);
    EXPECT_TRUE(platform::interruptedWrites(folder.path()).empty());
    EXPECT_TRUE(std::filesystem::exists(folder / "other.json"));
}

TEST(Files, ErrorsNameTheFailure)
{
    TemporaryDirectory folder;
    try {
        platform::readFile(folder / "missing");
        FAIL() << "reading a missing file succeeded";
    } catch (const FileError& error) {
        EXPECT_EQ(error.kind(), FileError::Kind::noSuchFile);
        EXPECT_NE(std::string(error.what()).find("missing"), std::string::npos);
    }
    // Root is not held back by permission bits, so the write would succeed there.
    if (::geteuid() != 0) {
        const auto locked = folder / "locked";
        std::filesystem::create_directory(locked);
        ::chmod(locked.c_str(), 0500);
        EXPECT_THROW(platform::writeFileAtomically(locked / "file", "x"), FileError);
        ::chmod(locked.c_str(), 0700);
    }
    // The write does not create missing parent folders.
    EXPECT_THROW(platform::writeFileAtomically(folder / "no-such-folder" / "file", "x"), FileError);
}

TEST(Files, SizeOfRegularFilesOnly)
{
    TemporaryDirectory folder;
    platform::writeFileAtomically(folder / "five", "12345");
    EXPECT_EQ(platform::fileSize(folder / "five"), 5u);
    // A folder gives no size, just as a missing path does, and neither throws.
    EXPECT_EQ(platform::fileSize(folder.path()), std::nullopt);
    EXPECT_EQ(platform::fileSize(folder / "none"), std::nullopt);
}

} // namespace
