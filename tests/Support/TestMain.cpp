// The entry point of test programs without an event loop.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Support/TestHome.h"

int main(int argc, char** argv)
{
    testing_support::keepTestsOutOfUserFolders();
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
