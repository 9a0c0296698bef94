/*
 * Picks a unit by dividing by 1024 until the value drops below 1024 or the last unit is reached.
 */
#include "Platform/Base/ByteCountFormat.h"

#include <array>
#include <string_view>

#include <fmt/format.h>

namespace platform {

std::string formatByteCount(std::uint64_t bytes)
{
    static constexpr std::array<std::string_view, 5> units { "KB", "MB", "GB", "TB", "PB" };
    if (bytes < 1024)
        return fmt::format("{} {}", bytes, bytes == 1 ? "byte" : "bytes");
    double value = static_cast<double>(bytes) / 1024.0;
    size_t unit = 0;
    // 1572864 bytes start as 1536.0 KB, then become 1.5 with unit 1, giving "1.5 MB".
    while (value >= 1024.0 && unit + 1 < units.size()) {
        value /= 1024.0;
        ++unit;
    }
    // One decimal below ten units, whole numbers above, as people read sizes.
    if (value < 10.0)
        return fmt::format("{:.1f} {}", value, units[unit]);
    return fmt::format("{:.0f} {}", value, units[unit]);
}

} // namespace platform
