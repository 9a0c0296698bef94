#include "Support/TestHome.h"

#include <cstdlib>
#include <filesystem>
#include <utility>

namespace testing_support {

void keepTestsOutOfUserFolders()
{
    const std::filesystem::path home = TESSIVAR_TEST_HOME;
    for (const auto& [variable, folder] : { std::pair { "XDG_DATA_HOME", "data" },
             std::pair { "XDG_CONFIG_HOME", "config" }, std::pair { "XDG_CACHE_HOME", "cache" } }) {
        const auto path = home / folder;
        std::filesystem::create_directories(path);
        ::setenv(variable, path.c_str(), 1);
    }
}

} // namespace testing_support
