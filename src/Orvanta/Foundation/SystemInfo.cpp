/*
 * Gathers facts about the host and this process from the kernel's text files and from system
 * calls. readText loads a file whole, field finds one line by its key, and the public parsers turn
 * the value into a string or a byte count. A file that cannot be opened becomes empty text, in
 * which no field is found, so the failure ends as a fallback word or an empty optional.
 */
#include "Orvanta/Foundation/SystemInfo.h"

#include <charconv>
#include <fstream>
#include <mutex>
#include <sstream>

#include <sched.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <fmt/format.h>

#include "Platform/Base/ByteCountFormat.h"

namespace orvanta {
namespace {

std::string readText(const char* path)
{
    std::ifstream stream(path);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '"'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '"' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// The value of the first "key<separator>value" line whose key is name.
std::optional<std::string_view> field(std::string_view text, std::string_view name, char separator)
{
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line may lack a newline; the rest then becomes empty and the loop ends after
        // this line.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const size_t split = line.find(separator);
        // The whole key must match, letter case included, so "model" is not taken for "Model".
        // Only the first separator splits the line, so the value may contain more of them.
        if (split != std::string_view::npos && trimmed(line.substr(0, split)) == name)
            return trimmed(line.substr(split + 1));
    }
    return std::nullopt;
}

std::string machineArchitecture()
{
    utsname names {};
    return ::uname(&names) == 0 ? names.machine : "unknown";
}

int usableProcessorCount()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    // Counts the processors this process may run on, which can be fewer than the machine has. The
    // online count stands in when the mask cannot be read.
    if (::sched_getaffinity(0, sizeof(set), &set) == 0)
        return CPU_COUNT(&set);
    return static_cast<int>(::sysconf(_SC_NPROCESSORS_ONLN));
}

std::string physicalMemory()
{
    const auto bytes = SystemInfo::kilobyteField(readText("/proc/meminfo"), "MemTotal");
    return bytes ? platform::formatByteCount(*bytes) : "unknown";
}

} // namespace

std::optional<std::string> SystemInfo::operatingSystemName(std::string_view osRelease)
{
    auto name = field(osRelease, "PRETTY_NAME", '=');
    if (!name || name->empty())
        return std::nullopt;
    // The view points into the caller's text, so the result has to be a copy of its own.
    return std::string(*name);
}

std::string SystemInfo::chipName(std::string_view cpuInfo)
{
    for (std::string_view key : { "model name", "Hardware", "Model" }) {
        // A key that is present with an empty value is passed over in favour of the next one.
        if (auto name = field(cpuInfo, key, ':'); name && !name->empty())
            return std::string(*name);
    }
    return "UnknownChip";
}

std::optional<std::uint64_t> SystemInfo::kilobyteField(std::string_view text, std::string_view name)
{
    auto value = field(text, name, ':');
    if (!value)
        return std::nullopt;
    std::uint64_t kilobytes = 0;
    // Parsing stops at the first non-digit, so "2048 kB" gives 2048 and a result of 2097152 bytes.
    // field has already trimmed the leading blanks, which from_chars would not skip.
    auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), kilobytes);
    if (error != std::errc())
        return std::nullopt;
    return kilobytes * 1024;
}

std::string SystemInfo::summary()
{
    const std::string system = operatingSystemName(readText("/etc/os-release")).value_or("Linux");
    const auto total = ::sysconf(_SC_NPROCESSORS_CONF);
    // No process here runs translated; the field stays so that lines compare
    // across machines.
    return fmt::format("{}, arch={}, chip={}, cores={}/{}, mem={}, rosetta=false", system, machineArchitecture(),
        chipName(readText("/proc/cpuinfo")), usableProcessorCount(), total, physicalMemory());
}

void SystemInfo::logOnce(const AppLogger& logger)
{
    static std::once_flag logged;
    // Concurrent callers wait here until the first has logged; later calls do not build the
    // summary at all.
    std::call_once(logged, [&] { logger.info("Host environment: " + summary()); });
}

std::optional<std::uint64_t> SystemInfo::currentResidentMemoryBytes()
{
    return kilobyteField(readText("/proc/self/status"), "VmRSS");
}

std::optional<std::uint64_t> SystemInfo::peakResidentMemoryBytes()
{
    return kilobyteField(readText("/proc/self/status"), "VmHWM");
}

} // namespace orvanta
