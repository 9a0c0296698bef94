// The brand typeface, Albert Sans, by weight, with the system font in its
// place when the family is not installed. Registering the family's files at
// launch is the FontLoader's work.
#pragma once

#include <string_view>

#include <QFont>

namespace tessivar {

enum class FontWeight { ultraLight, thin, light, regular, medium, semibold, bold, heavy, black };

inline constexpr std::string_view brandFontFamily = "Albert Sans";

// The face that serves a weight. The lightest weight takes the Thin face and
// the next one the ExtraLight face.
std::string_view albertSansFaceName(FontWeight weight);

// size in points. Logs a line and returns the system font of that size and
// weight when the family is missing.
QFont albertSans(double size, FontWeight weight);

} // namespace tessivar
