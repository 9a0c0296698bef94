/*
 * Converts between raw bytes and base64 through QByteArray, passing sizes explicitly so that zero
 * bytes survive both ways.
 */
#include "Platform/Desktop/Base64.h"

#include <QByteArray>

namespace platform {

std::string encodeBase64(std::string_view bytes)
{
    const QByteArray encoded = QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toBase64();
    return std::string(encoded.constData(), static_cast<size_t>(encoded.size()));
}

std::optional<std::string> decodeBase64(std::string_view text)
{
    // Padding is required: the decoder alone would accept a short last group.
    if (text.size() % 4 != 0)
        return std::nullopt;
    // The option makes a foreign character fail the decoding instead of being skipped. "YWI="
    // gives "ab", "YWI" already failed the length check, and empty text gives an empty string.
    const auto result = QByteArray::fromBase64Encoding(
        QByteArray(text.data(), static_cast<qsizetype>(text.size())), QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return std::string(result.decoded.constData(), static_cast<size_t>(result.decoded.size()));
}

} // namespace platform
