/*
 * Builds fonts from the desktop's system faces and the brand face. The sizes go through sized,
 * which sets them in pixels, so the screen's physical resolution does not change them.
 */
#include "TessivarUI/Components/Typography.h"

#include <QFontDatabase>
#include <QStringList>

#include <cmath>

namespace tessivar {
namespace {

QFont::Weight qtWeight(FontWeight weight)
{
    switch (weight) {
    // The two lightest names cross over: ultraLight takes Qt's Thin and thin takes ExtraLight.
    case FontWeight::ultraLight: return QFont::Thin;
    case FontWeight::thin: return QFont::ExtraLight;
    case FontWeight::light: return QFont::Light;
    case FontWeight::regular: return QFont::Normal;
    case FontWeight::medium: return QFont::Medium;
    case FontWeight::semibold: return QFont::DemiBold;
    case FontWeight::bold: return QFont::Bold;
    case FontWeight::heavy: return QFont::ExtraBold;
    case FontWeight::black: return QFont::Black;
    }
    return QFont::Normal;
}

QFont sized(QFont font, double size)
{
    // Qt rejects a pixel size of zero or less, hence the floor of 1: 12.5 rounds to 13, and 0.3
    // rounds to 0 and becomes 1.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    return font;
}

} // namespace

QFont systemFont(double size, FontWeight weight)
{
    QFont font = sized(QFontDatabase::systemFont(QFontDatabase::GeneralFont), size);
    font.setWeight(qtWeight(weight));
    return font;
}

QFont textStyleFont(TextStyle style)
{
    switch (style) {
    case TextStyle::caption: return systemFont(11);
    case TextStyle::subheadline:
    case TextStyle::callout: return systemFont(12);
    case TextStyle::body: return systemFont(13);
    case TextStyle::headline: return systemFont(13, FontWeight::bold);
    case TextStyle::title3: return systemFont(15);
    }
    return systemFont(13);
}

QFont monospacedFont(double size)
{
    return sized(QFontDatabase::systemFont(QFontDatabase::FixedFont), size);
}

QFont emojiFont(double size)
{
    QFont font = systemFont(size);
    QStringList families;
    // The system family stays second, for characters the emoji face lacks.
    families << QStringLiteral("Noto Color Emoji") << font.family();
    font.setFamilies(families);
    return font;
}

QFont brandFont(double size, FontWeight weight)
{
    // albertSans sets a point size; setting the pixel size afterwards replaces it.
    return sized(albertSans(size, weight), size);
}

} // namespace tessivar
