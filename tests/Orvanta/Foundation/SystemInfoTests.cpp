/*
 * Checks the parsing of system texts with fixed samples, then the summary and the memory figures
 * on the machine running the tests. The last test calls the logging function from several threads
 * and expects a single line.
 */
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Orvanta/Foundation/SystemInfo.h"
#include "Platform/Base/Files.h"
#include "Support/LogRecorder.h"

namespace {

namespace SystemInfo = orvanta::SystemInfo;

TEST(SystemInfoTest, ReadsTheKernelTextsOfOtherMachines)
{
    // PRETTY_NAME is the key that counts, and its quotes are removed; NAME alone gives no result.
    EXPECT_EQ(SystemInfo::operatingSystemName("NAME=\"Debian\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"),
        "Debian GNU/Linux 12 (bookworm)");
    EXPECT_FALSE(SystemInfo::operatingSystemName("NAME=Debian\n").has_value());

    // The "model name" line is used where present, then the "Model" line, and a fixed placeholder
    // when neither exists.
    EXPECT_EQ(SystemInfo::chipName("processor\t: 0\nmodel name\t: AMD EPYC 7B13\n"), "AMD EPYC 7B13");
    EXPECT_EQ(SystemInfo::chipName("processor\t: 0\nBogoMIPS\t: 48.00\nModel\t: Raspberry Pi 4 Model B\n"),
        "Raspberry Pi 4 Model B");
    EXPECT_EQ(SystemInfo::chipName("processor\t: 0\n"), "UnknownChip");

    // The value is converted from kB, so 1234 becomes 1263616 bytes, and the VmPeak line before it
    // must not be picked up.
    EXPECT_EQ(SystemInfo::kilobyteField("VmPeak:\t  9000 kB\nVmRSS:\t  1234 kB\n", "VmRSS"), 1234u * 1024u);
    EXPECT_FALSE(SystemInfo::kilobyteField("VmRSS:\t  garbage\n", "VmRSS").has_value());
}

TEST(SystemInfoTest, SummaryNamesThisHost)
{
    const std::string summary = SystemInfo::summary();
    // The expected name is read from the same host, so the test does not depend on the
    // distribution.
    const auto system = SystemInfo::operatingSystemName(platform::readFile("/etc/os-release"));
    EXPECT_TRUE(summary.starts_with(system.value_or("Linux") + ", arch=")) << summary;
    for (std::string_view part : { ", arch=", ", chip=", ", cores=", ", mem=", ", rosetta=false" })
        EXPECT_NE(summary.find(part), std::string::npos) << part;
    ASSERT_TRUE(SystemInfo::currentResidentMemoryBytes().has_value());
    // The peak cannot be below the current size; a missing peak counts as 0 and fails.
    EXPECT_GE(SystemInfo::peakResidentMemoryBytes().value_or(0), *SystemInfo::currentResidentMemoryBytes());
}

TEST(SystemInfoTest, HostLineIsLoggedOnceWhateverTheNumberOfCallers)
{
    testing_support::LogRecorder log;
    const orvanta::AppLogger logger("DownloadUtils");
    std::vector<std::jthread> loads;
    for (int index = 0; index < 8; ++index)
        loads.emplace_back([&] { SystemInfo::logOnce(logger); });
    // Destroying a jthread joins it, so all eight calls have finished before the next one and the
    // count.
    loads.clear();
    SystemInfo::logOnce(logger);
    EXPECT_EQ(log.count("Host environment: "), 1u);
}

} // namespace
