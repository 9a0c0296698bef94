// The converted recognition models that TESSIVAR_REAL_MODELS names, put
// where the recogniser of a test looks for them.
#pragma once

#include "Orvanta/Recognition/AsrModels.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace testing_support {

// The converted models named by TESSIVAR_REAL_MODELS, linked into this test's own
// models folder where the recogniser looks for them.
// None without the variable; an empty text when installed, else what is wrong.
inline std::optional<std::string> installRealModels()
{
    const char* root = std::getenv("TESSIVAR_REAL_MODELS");
    if (!root)
        return std::nullopt;
    const std::filesystem::path source = std::filesystem::path(root) / "int8" / "parakeet-tdt-0.6b-v3-coreml";
    const std::filesystem::path target = orvanta::AsrModels::defaultCacheDirectory(orvanta::AsrModelVersion::v3);
    if (!std::filesystem::is_directory(source))
        return "TESSIVAR_REAL_MODELS has no " + source.string();
    std::filesystem::remove_all(target);
    std::filesystem::create_directories(target.parent_path());
    std::error_code linkError;
    std::filesystem::copy(source, target,
        std::filesystem::copy_options::recursive | std::filesystem::copy_options::create_hard_links, linkError);
    if (linkError) {
        std::filesystem::remove_all(target);
        std::filesystem::copy(source, target, std::filesystem::copy_options::recursive);
    }
    if (!orvanta::AsrModels::modelsExist(target, orvanta::AsrModelVersion::v3))
        return "the models in " + source.string() + " are incomplete";
    return std::string();
}

} // namespace testing_support
