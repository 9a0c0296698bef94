// The entry point of every test program. Before any test runs it points the
// user's data, configuration and cache folders into the build tree, so that
// no test ever reads or writes the real ones.
#include <cstdlib>
#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    const std::filesystem::path home = TESSIVAR_TEST_HOME;
    for (const auto& [variable, folder] : { std::pair { "XDG_DATA_HOME", "data" }, std::pair { "XDG_CONFIG_HOME", "config" },
             std::pair { "XDG_CACHE_HOME", "cache" } }) {
        const auto path = home / folder;
        std::filesystem::create_directories(path);
        ::setenv(variable, path.c_str(), 1);
    }
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
