/*
 * Checks the brand colour parser, the Albert Sans fonts and the menu bar icon against fixed
 * values. The colour and face name tests are plain value checks, while the font database and icon
 * tests first call application(), which makes one Qt application and shares it among them. Font
 * registration is state of the whole process, so the fallback test has to come before the one that
 * registers the files. Both font tests skip themselves when the machine cannot give a meaningful
 * answer.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QStringList>

#include "Support/LogRecorder.h"
#include "Support/TemporaryDirectory.h"
#include "TessivarUI/Drawing/BrandColor.h"
#include "TessivarUI/Drawing/BrandFont.h"
#include "TessivarUI/Drawing/FontLoader.h"
#include "TessivarUI/Drawing/MenuBarIcon.h"

namespace {

using tessivar::colorFromHex;
using tessivar::FontWeight;

// QGuiApplication keeps a reference to argc and uses argv for as long as it lives, so both are
// static like the application itself. The platform is set before construction, and the final 0
// leaves a QT_QPA_PLATFORM that is already set alone.
QGuiApplication& application()
{
    static int argc = 1;
    static char name[] = "tessivar-tests";
    static char* argv[] = { name, nullptr };
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Never destroyed: at exit Qt's own statics are gone before it would be.
    static auto* app = new QGuiApplication(argc, argv);
    return *app;
}

TEST(BrandColor, HexadecimalText)
{
    struct Case {
        const char* text;
        QColor expected;
    };
    // Eight digits put alpha first, so 80FF0000 is red at alpha 128. "0x0079D6" is eight
    // characters long too and comes out with alpha 0. Five digits, empty text and letters beyond F
    // give opaque black.
    const Case cases[] = {
        { "0079D6", QColor(0, 121, 214, 255) },
        { "#0079D6", QColor(0, 121, 214, 255) },
        { "  #0079d6;", QColor(0, 121, 214, 255) },
        { "0x0079D6", QColor(0, 121, 214, 0) },
        { "FFF", QColor(255, 255, 255, 255) },
        { "F00", QColor(255, 0, 0, 255) },
        { "80FF0000", QColor(255, 0, 0, 128) },
        { "12345", QColor(0, 0, 0, 255) },
        { "", QColor(0, 0, 0, 255) },
        { "GG0000", QColor(0, 0, 0, 255) },
    };
    for (const auto& item : cases)
        EXPECT_EQ(colorFromHex(item.text).rgba(), item.expected.rgba()) << item.text;
    EXPECT_EQ(tessivar::tessivarBlue(), QColor(0, 121, 214));
}

TEST(BrandFont, FaceNamesShiftAtTheLightEnd)
{
    // The names are one step off at the light end: ultraLight gives Thin, and thin gives
    // ExtraLight.
    EXPECT_EQ(tessivar::albertSansFaceName(FontWeight::ultraLight), "AlbertSansRoman-Thin");
    EXPECT_EQ(tessivar::albertSansFaceName(FontWeight::thin), "AlbertSansRoman-ExtraLight");
    EXPECT_EQ(tessivar::albertSansFaceName(FontWeight::bold), "AlbertSansRoman-Bold");
    EXPECT_EQ(tessivar::albertSansFaceName(FontWeight::regular), "AlbertSans-Regular");
}

// Runs first in this program: the font database remembers registrations.
TEST(BrandFont, WithoutTheFilesTheSystemFontServes)
{
    application();
    if (QFontDatabase::families().contains("Albert Sans"))
        GTEST_SKIP() << "Albert Sans is installed on this system";
    testing_support::TemporaryDirectory empty;
    testing_support::LogRecorder log;
    EXPECT_EQ(tessivar::FontLoader::registerFonts({ empty.path() }), 0);
    EXPECT_TRUE(log.contains("[FontLoader] This is acceptable; app will use system default fonts"));
    const QFont font = tessivar::albertSans(14, FontWeight::bold);
    EXPECT_TRUE(log.contains("[FontExtensions] ⚠️ Font not found: AlbertSansRoman-Bold, using system font"));
    // The fallback still carries the size and weight that were asked for.
    EXPECT_EQ(font.pointSizeF(), 14);
    EXPECT_EQ(font.weight(), QFont::Bold);
}

TEST(BrandFont, RegisteredFilesServeEveryWeight)
{
    application();
    const std::filesystem::path fonts = TESSIVAR_FONTS_DIR;
    if (!std::filesystem::exists(fonts))
        GTEST_SKIP() << "scripts/setup installs the fonts into " << fonts;
    testing_support::LogRecorder log;
    // The missing directory is passed over without stopping the search, so all 18 come from the
    // second one.
    EXPECT_EQ(tessivar::FontLoader::registerFonts({ "/nonexistent", fonts }), 18);
    EXPECT_TRUE(log.contains("[FontLoader] ✅ Successfully registered 18/18 fonts"));

    const QFont bold = tessivar::albertSans(14, FontWeight::bold);
    // QFont only repeats the request; QFontInfo tells which font Qt really matched.
    const QFontInfo info(bold);
    EXPECT_EQ(info.family(), "Albert Sans");
    EXPECT_EQ(info.weight(), QFont::Bold);
    EXPECT_EQ(QFontInfo(tessivar::albertSans(14, FontWeight::ultraLight)).weight(), QFont::Thin);
    EXPECT_FALSE(log.contains("Font not found"));
}

// The tray asks for the size it draws at; the recording icon is the red one.
TEST(MenuBarIcon, OffersEveryTraySizeAndTurnsRedWhileRecording)
{
    application();
    const QList<QSize> sizes { { 16, 16 }, { 22, 22 }, { 24, 24 }, { 32, 32 }, { 48, 48 }, { 64, 64 } };
    const QIcon idle = tessivar::MenuBarIcon::loadIcon(false);
    const QIcon recording = tessivar::MenuBarIcon::loadIcon(true);
    // The lists compare in order as well, so the icon must offer its sizes from smallest to
    // largest.
    EXPECT_EQ(idle.availableSizes(), sizes);
    EXPECT_EQ(recording.availableSizes(), sizes);
    // The ring's left edge, half way down.
    const auto ring = [](const QIcon& icon) { return icon.pixmap(QSize(48, 48)).toImage().pixelColor(5, 24); };
    EXPECT_EQ(ring(recording), QColor(0xE5, 0x39, 0x35));
    EXPECT_EQ(ring(idle), QColor(0x1F, 0x1F, 0x1F));
}

} // namespace
