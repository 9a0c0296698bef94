// The built-in model hub: answers, inside the process, every request for a
// "Quenlith/..." repository on the built-in origin from the table of
// published models, so that no such request ever leaves the machine. It
// lists folders, generates manifests, converts small upstream files (kept in
// memory once made, so a listing's size and the file always agree) and
// streams large ones from the upstream hub, checking size and SHA-256 on the
// way: a file that does not match fails after its last byte, before any
// caller can install it. A range request for a large file, from a caller
// that continues an interrupted one, is passed upstream: a partial answer
// goes on as one (its size checked, the caller checking the digest of the
// whole file), a whole one as it is. A repository without an entry answers
// 404; an upstream refusal passes on with its status.
//
// Thread safety: serves any number of requests at once.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "Platform/Base/URLInterceptor.h"
#include "Platform/Base/URLSession.h"
#include "Platform/Inference/PublishedModels.h"

namespace platform {

class DefaultHub final : public URLInterceptor {
public:
    static constexpr std::string_view defaultUpstream = "https://huggingface.co";
    static constexpr std::string_view publisher = "Quenlith";

    struct Configuration {
        PublishedModels table;
        std::string origin; // the origin the package's addresses name
        std::string upstreamBase; // where upstream files are fetched
        std::shared_ptr<URLSession> upstream; // a session without this hub
        std::function<bool()> isActive {}; // empty: always active
    };

    explicit DefaultHub(Configuration configuration);

    // HF_ENDPOINT when set, else the public hub; without a trailing slash.
    static std::string upstreamBaseFromEnvironment();

    bool answers(const URLRequest& request) const override;
    void respond(const URLRequest& request, ResponseSink& sink, const std::stop_token& stop) override;

private:
    void respondWithListing(const URLRequest& request, const PublishedRepository& repository, const std::string& folder,
        ResponseSink& sink, const std::stop_token& stop);
    void respondWithFile(
        const URLRequest& request, const PublishedFile& file, ResponseSink& sink, const std::stop_token& stop);
    void streamUpstream(
        const URLRequest& request, const UpstreamFile& file, ResponseSink& sink, const std::stop_token& stop);
    std::uint64_t publishedSize(const PublishedFile& file, const std::stop_token& stop);
    const std::string& convertedBytes(const PublishedFile& file, const std::stop_token& stop);
    std::string fetchUpstream(const UpstreamFile& file, const std::stop_token& stop);
    std::string upstreamURL(const UpstreamFile& file) const;

    Configuration m_configuration;
    std::mutex m_conversionMutex;
    std::map<std::string, std::string> m_converted; // by repository name and path
};

} // namespace platform
