// Sizes for people, in 1024-based units as file managers show them
// ("512 bytes", "1.5 KB", "622 MB"), written in the C locale.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

std::string formatByteCount(std::uint64_t bytes);

} // namespace platform
