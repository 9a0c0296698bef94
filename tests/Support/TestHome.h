// Points the user's data, configuration and cache folders into the build tree
// (or into $TESSIVAR_TEST_HOME when it names a folder) before a test program
// runs anything, so that no test reads or writes the real ones.
#pragma once

namespace testing_support {

void keepTestsOutOfUserFolders();

} // namespace testing_support
