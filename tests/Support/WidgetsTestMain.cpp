// The main function of test programs that build widgets: a widget application
// (on the test desktop's display, or off screen without one) with the brand
// typeface registered, then every test.
#include <QApplication>

#include <gtest/gtest.h>

#include "Support/TestHome.h"
#include "TessivarUI/Drawing/FontLoader.h"

#include <cstdlib>

int main(int argc, char** argv)
{
    testing_support::keepTestsOutOfUserFolders();
    if (!std::getenv("DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    tessivar::FontLoader::registerFonts();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
