// Bytes from the kernel's cryptographically secure random source, for login
// verifiers and the like. There is no weaker stand-in: when the source fails
// the caller gets nothing and must fail too.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace platform {

std::optional<std::string> secureRandomBytes(std::size_t count);

} // namespace platform
