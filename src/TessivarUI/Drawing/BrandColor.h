// The brand colour and colours written as hexadecimal text.
#pragma once

#include <string_view>

#include <QColor>

namespace tessivar {

// "RRGGBB", "AARRGGBB" or "RGB" (each digit doubled), with any leading or
// trailing characters that are not letters or digits ignored ("#0079D6").
// Never fails: text of another length gives opaque black.
QColor colorFromHex(std::string_view text);

// 0079D6, opaque.
QColor tessivarBlue();

} // namespace tessivar
