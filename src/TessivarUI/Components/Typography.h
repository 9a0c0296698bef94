// The fonts of the views by size in points, where a point is one pixel of an
// unscaled screen (the screen's scale factor enlarges them, as it does every
// other size): the system font, the named text styles, and the brand face.
#pragma once

#include <QFont>

#include "TessivarUI/Drawing/BrandFont.h"

namespace tessivar {

enum class TextStyle { caption, subheadline, callout, body, headline, title3 };

QFont systemFont(double size, FontWeight weight = FontWeight::regular);
QFont textStyleFont(TextStyle style);
QFont monospacedFont(double size);
// Emoji in colour at the size: the colour emoji face first, so that a
// monochrome glyph of the system font does not take their place.
QFont emojiFont(double size);
// The brand face at the size; the system font in its place when missing.
QFont brandFont(double size, FontWeight weight);

} // namespace tessivar
