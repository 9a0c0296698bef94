#include "Support/TestHome.h"

#include <cstdlib>
#include <filesystem>
#include <utility>

namespace testing_support {

void keepTestsOutOfUserFolders()
{
    // A run as another user than the build's owner names a folder of its own.
    const char* chosen = std::getenv("TESSIVAR_TEST_HOME");
    const std::filesystem::path home = chosen != nullptr && *chosen == '/' ? chosen : TESSIVAR_TEST_HOME;
    for (const auto& [variable, folder] : { std::pair { "XDG_DATA_HOME", "data" },
             std::pair { "XDG_CONFIG_HOME", "config" }, std::pair { "XDG_CACHE_HOME", "cache" } }) {
        const auto path = home / folder;
        std::filesystem::create_directories(path);
        ::setenv(variable, path.c_str(), 1);
    }
}

} // namespace testing_support
