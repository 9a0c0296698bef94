// The main function of test programs whose code runs on a Qt event loop: a GUI
// application (on the test desktop's display, or off screen without one) and
// then every test.
#include <QGuiApplication>

#include <gtest/gtest.h>

#include "Support/TestHome.h"

#include <cstdlib>

int main(int argc, char** argv)
{
    testing_support::keepTestsOutOfUserFolders();
    if (!std::getenv("DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
