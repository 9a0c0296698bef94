/*
 * Both functions decode their UTF-8 input by pointer and length, so a view needs no terminating
 * zero.
 */
#include "TessivarUI/Personas/ListText.h"

#include <QString>

namespace tessivar {

std::string nameSortKey(std::string_view name)
{
    // An "é" stored as one code point and one stored as "e" plus a combining accent give the same
    // key.
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()))
        .normalized(QString::NormalizationForm_C)
        .toStdString();
}

bool containsIgnoringCase(std::string_view text, std::string_view search)
{
    const auto wide
        = [](std::string_view part) { return QString::fromUtf8(part.data(), static_cast<qsizetype>(part.size())); };
    return wide(text).contains(wide(search), Qt::CaseInsensitive);
}

} // namespace tessivar
