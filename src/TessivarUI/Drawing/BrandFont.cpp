/*
 * Chooses the brand font for a weight, or the system font when the family is not in the font
 * database. The font itself is picked by family and weight; the face name serves the log line and
 * callers that ask for it.
 */
#include "TessivarUI/Drawing/BrandFont.h"

#include <QFontDatabase>
#include <QStringList>

#include "TessivarCore/CoreLog.h"

namespace tessivar {
namespace {

const platform::Logger logger = coreLogger("FontExtensions");

struct Face {
    // Views of string literals, which live as long as the program, so returning them is sound.
    std::string_view name;
    QFont::Weight weight;
};

Face faceFor(FontWeight weight)
{
    switch (weight) {
    case FontWeight::ultraLight: return { "AlbertSansRoman-Thin", QFont::Thin };
    case FontWeight::thin: return { "AlbertSansRoman-ExtraLight", QFont::ExtraLight };
    case FontWeight::light: return { "AlbertSansRoman-Light", QFont::Light };
    case FontWeight::medium: return { "AlbertSansRoman-Medium", QFont::Medium };
    case FontWeight::semibold: return { "AlbertSansRoman-SemiBold", QFont::DemiBold };
    case FontWeight::bold: return { "AlbertSansRoman-Bold", QFont::Bold };
    case FontWeight::heavy: return { "AlbertSansRoman-ExtraBold", QFont::ExtraBold };
    case FontWeight::black: return { "AlbertSansRoman-Black", QFont::Black };
    // Regular leaves the switch for the return below, which also covers a value outside the
    // enumeration. Its name has a different prefix from the others.
    case FontWeight::regular: break;
    }
    return { "AlbertSans-Regular", QFont::Normal };
}

} // namespace

std::string_view albertSansFaceName(FontWeight weight)
{
    return faceFor(weight).name;
}

QFont albertSans(double size, FontWeight weight)
{
    const Face face = faceFor(weight);
    const QString family = QString::fromUtf8(brandFontFamily.data(), static_cast<qsizetype>(brandFontFamily.size()));
    QFont font;
    if (QFontDatabase::families().contains(family)) {
        font = QFont(family);
    } else {
        logger.info("[FontExtensions] ⚠️ Font not found: " + std::string(face.name) + ", using system font");
        font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    }
    // Size and weight are set after the choice, so the fallback font receives them too.
    font.setPointSizeF(size);
    font.setWeight(face.weight);
    return font;
}

} // namespace tessivar
