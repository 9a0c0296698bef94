// Standard base64 (RFC 4648, with padding, without line breaks), for bytes
// kept in JSON text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

std::string encodeBase64(std::string_view bytes);

// Nothing when text is not valid padded base64.
std::optional<std::string> decodeBase64(std::string_view text);

} // namespace platform
