#include <gtest/gtest.h>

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
    EXPECT_EQ(entries, 1u);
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
    if (::geteuid() != 0) {
        const auto locked = folder / "locked";
        std::filesystem::create_directory(locked);
        ::chmod(locked.c_str(), 0500);
        EXPECT_THROW(platform::writeFileAtomically(locked / "file", "x"), FileError);
        ::chmod(locked.c_str(), 0700);
    }
    EXPECT_THROW(platform::writeFileAtomically(folder / "no-such-folder" / "file", "x"), FileError);
}

TEST(Files, SizeOfRegularFilesOnly)
{
    TemporaryDirectory folder;
    platform::writeFileAtomically(folder / "five", "12345");
    EXPECT_EQ(platform::fileSize(folder / "five"), 5u);
    EXPECT_EQ(platform::fileSize(folder.path()), std::nullopt);
    EXPECT_EQ(platform::fileSize(folder / "none"), std::nullopt);
}

} // namespace
