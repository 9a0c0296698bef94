// The symbol table over the installed icon files: a known name draws its
// shape in the caller's colour at the screen's ratio, an unknown one draws
// nothing.
#include "Platform/Desktop/Logo.h"
#include "Platform/Desktop/SystemSymbols.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

struct Coverage {
    int painted = 0;
    bool allInColour = true;
};

Coverage coverage(const QImage& image, const QColor& colour)
{
    Coverage result;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() == 0)
                continue;
            ++result.painted;
            // Edges are partly covered, but keep the colour's hue.
            if (pixel.alpha() == 255 && pixel.rgb() != colour.rgb())
                result.allInColour = false;
        }
    }
    return result;
}

TEST(SystemSymbols, DrawsKnownSymbolsInTheGivenColourAndUnknownOnesNotAtAll)
{
    const QColor red(200, 30, 40);
    struct Case {
        const char* name;
        bool drawn;
    };
    for (const Case& testCase : { Case { "mic.fill", true }, Case { "checkmark.circle.fill", true },
             Case { "doc.on.doc", true }, Case { "no.such.symbol", false }, Case { "", false } }) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(platform::symbolFile(testCase.name).has_value(), testCase.drawn);
        const QImage image = platform::symbolPixmap(testCase.name, 24, red, 1.0).toImage();
        const Coverage drawn = coverage(image, red);
        EXPECT_EQ(drawn.painted > 0, testCase.drawn);
        EXPECT_TRUE(drawn.allInColour);
    }
}

TEST(SystemSymbols, DrawsAtTheScreensRatio)
{
    const QPixmap sharp = platform::symbolPixmap("checkmark.circle.fill", 16, Qt::black, 2.0);
    EXPECT_EQ(sharp.size(), QSize(32, 32));
    EXPECT_EQ(sharp.devicePixelRatio(), 2.0);
    // Twice the pixels in each direction cover about four times as many.
    const int single
        = coverage(platform::symbolPixmap("checkmark.circle.fill", 16, Qt::black, 1.0).toImage(), Qt::black).painted;
    const int twice = coverage(sharp.toImage(), Qt::black).painted;
    EXPECT_GT(twice, 3 * single);
}

TEST(Logo, FillsItsSquareCentredInTheTarget)
{
    QImage image(120, 80, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    platform::drawLogo(painter, QRectF(0, 0, 120, 80));
    painter.end();
    EXPECT_EQ(image.pixelColor(5, 40).alpha(), 0) << "outside the square";
    EXPECT_EQ(image.pixelColor(30, 40).alpha(), 255) << "the square's blue ground";
    EXPECT_EQ(image.pixelColor(60, 40), QColor(Qt::white)) << "the middle bar";
}

} // namespace
