// Model manifests: any bytes in a bundle's manifest give a manifest or the
// "damaged model" error, and a graph the manifest names lies inside the
// folder that holds the bundle.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzCheck.h"
#include "Platform/Inference/ModelError.h"
#include "Platform/Inference/ModelManifest.h"

namespace {

namespace fs = std::filesystem;

// A repository folder in the temporary folder with one bundle in it, made
// once per process and removed at its end.
struct ScratchBundle {
    ScratchBundle()
    {
        std::string pattern = (fs::temp_directory_path() / "manifest-fuzz-XXXXXX").string();
        FUZZ_CHECK(::mkdtemp(pattern.data()) != nullptr);
        path = fs::path(pattern) / "Model.mlmodelc";
        fs::create_directories(path);
    }
    ~ScratchBundle()
    {
        std::error_code error;
        fs::remove_all(path.parent_path(), error);
    }
    fs::path path;
};

const fs::path& bundle()
{
    static const ScratchBundle scratch;
    return scratch.path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    {
        std::ofstream file(bundle() / platform::ModelManifest::fileName, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    try {
        const auto manifest = platform::ModelManifest::read(bundle());
        if (manifest.graph) {
            const auto relative = manifest.graph->lexically_relative(bundle().parent_path());
            FUZZ_CHECK(!relative.empty() && *relative.begin() != "..");
        }
    } catch (const platform::ModelError& error) {
        FUZZ_CHECK(error.kind() == platform::ModelError::Kind::invalidManifest);
    }
    return 0;
}
