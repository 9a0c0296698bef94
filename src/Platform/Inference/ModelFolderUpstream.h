// Stands in for the upstream hub behind the built-in one when the published
// files are already on this machine, in a folder the user names: a request
// for a file of any upstream repository is answered with the file of that
// name in the folder, or in a folder one level below it, so that a copy of a
// publisher's download serves wherever it was unpacked. The built-in hub then
// checks each file's size and digest exactly as it checks the network's.
//
// Thread safety: serves any number of requests at once.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "Platform/Base/URLInterceptor.h"
#include "Platform/Inference/PublishedModels.h"

namespace platform {

class ModelFolderUpstream final : public URLInterceptor {
public:
    // The upstream base that the built-in hub is given with this upstream.
    static constexpr std::string_view base = "model-folder:";

    explicit ModelFolderUpstream(std::filesystem::path folder);

    // The file that stands for an upstream path ("onnx/model.onnx"): the path
    // itself in the folder, else its name in the folder or one folder below.
    std::optional<std::filesystem::path> find(std::string_view upstreamPath) const;
    // Throws FileError: noSuchFile for a file the folder lacks (or for a
    // folder that is none), readCorruptFile for one of another size than published.
    void checkSizes(const std::vector<UpstreamFile>& files) const;

    bool answers(const URLRequest&) const override { return true; }
    // A file of the folder whole, with 200; 404 when the folder lacks it.
    void respond(const URLRequest& request, ResponseSink& sink, const std::stop_token& stop) override;

private:
    std::filesystem::path m_folder;
};

} // namespace platform
