// The system symbols that the views name (as "mic.fill" or "gear"), drawn from
// the installed bootstrap-icons SVG files in the colour of the caller. One
// table maps a symbol name to its file; a name without an entry, or whose
// file is missing, draws nothing. Main thread only: the parsed files are kept.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include <QColor>
#include <QPixmap>
#include <QRectF>

class QPainter;

namespace platform {

// The icon file of a symbol; none without a table entry or an installed file.
std::optional<std::filesystem::path> symbolFile(std::string_view symbolName);

// Fills the symbol's outline with the colour, centred in target at its own
// aspect ratio. Vector drawing: sharp at any scale of the painter.
void drawSymbol(QPainter& painter, std::string_view symbolName, const QRectF& target, const QColor& color);

// The symbol in a square of side points, drawn for a screen of that pixel
// ratio; a transparent pixmap when the symbol has no file.
QPixmap symbolPixmap(std::string_view symbolName, double side, const QColor& color, double devicePixelRatio);

} // namespace platform
