/*
 * Uses QUuid to make, read and write identifiers, while the value itself is held as 16 plain
 * bytes. Both directions use the RFC 4122 byte order, so bytes and text convert back and forth
 * unchanged.
 */
#include "TessivarCore/State/Uuid.h"

#include <QByteArray>
#include <QUuid>

#include <algorithm>

namespace tessivar {
namespace {

constexpr std::string_view zero = "00000000-0000-0000-0000-000000000000";

Uuid fromQUuid(const QUuid& uuid)
{
    const QByteArray bytes = uuid.toRfc4122();
    std::array<std::uint8_t, 16> value {};
    std::copy(bytes.begin(), bytes.end(), value.begin());
    return Uuid(value);
}

} // namespace

Uuid Uuid::random()
{
    return fromQUuid(QUuid::createUuid());
}

std::optional<Uuid> Uuid::fromString(std::string_view text)
{
    // QUuid also reads the form in braces, and gives the all-zero one for text it cannot read.
    if (text.size() != zero.size())
        return std::nullopt;
    // The braced form has 38 characters and was already turned away by the length test.
    const QUuid uuid = QUuid::fromString(QLatin1String(text.data(), static_cast<qsizetype>(text.size())));
    if (uuid.isNull() && text != zero)
        return std::nullopt;
    return fromQUuid(uuid);
}

std::string Uuid::toString() const
{
    const QByteArray bytes(reinterpret_cast<const char*>(m_bytes.data()), static_cast<qsizetype>(m_bytes.size()));
    // QUuid writes lower-case digits, so the text is raised to upper case here.
    return QUuid::fromRfc4122(bytes).toString(QUuid::WithoutBraces).toUpper().toStdString();
}

} // namespace tessivar
