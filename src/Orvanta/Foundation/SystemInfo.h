// One line that describes the host, so that every model-load line says on
// what machine it happened, logged once per process; and the process's
// resident memory. The readers of the kernel's text files are public so that
// tests can feed them other machines.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Orvanta/Foundation/AppLogger.h"

namespace orvanta {

namespace SystemInfo {

// "Debian GNU/Linux 12 (bookworm), arch=x86_64, chip=..., cores=8/16, mem=31 GB, rosetta=false".
// Never fails: what cannot be read is named as unknown.
std::string summary();

// Logs "Host environment: " and the summary through logger, the first time in
// the process only, whoever calls first and however many call at once.
void logOnce(const AppLogger& logger);

// Resident and peak resident size of this process in bytes; nothing when
// /proc cannot be read.
std::optional<std::uint64_t> currentResidentMemoryBytes();
std::optional<std::uint64_t> peakResidentMemoryBytes();

// PRETTY_NAME of an os-release text, unquoted; nothing when it has none.
std::optional<std::string> operatingSystemName(std::string_view osRelease);
// The processor's name from a /proc/cpuinfo text: "model name" on x86,
// "Hardware" or "Model" elsewhere; "UnknownChip" when none is given.
std::string chipName(std::string_view cpuInfo);
// A "Name:  1234 kB" field of a /proc status or meminfo text, in bytes.
std::optional<std::uint64_t> kilobyteField(std::string_view text, std::string_view name);

} // namespace SystemInfo

} // namespace orvanta
