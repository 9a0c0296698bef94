// Where the speech package fetches models from: the hub's base address (a
// stored override, REGISTRY_URL, MODEL_REGISTRY_URL or the built-in origin),
// the addresses of listings and files built from it, and the proxy of the
// package's download session taken from https_proxy and http_proxy.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Platform/Base/KindedError.h"
#include "Platform/Base/URLSession.h"

namespace orvanta {

class ModelRegistry {
public:
    enum class ErrorKind { invalidURL };

    class Error : public platform::KindedError<ErrorKind> {
    public:
        explicit Error(std::string text);
        const std::string& text() const { return message(); }
    };

    // The origin that the package answers inside the process unless an
    // override or either variable is set.
    static constexpr std::string_view builtInOrigin = "https://huggingface.co";

    // The override when set, else REGISTRY_URL, else MODEL_REGISTRY_URL (an
    // existing variable wins even when empty), else the built-in origin. The
    // environment is read afresh every time.
    static std::string baseURL();
    // Stores an override for the rest of the process.
    static void setBaseURL(std::string url);
    // True when nothing overrides the built-in origin.
    static bool usesBuiltInOrigin();

    // base + "/api/models/" + repository + "/" + path, and so on; the pieces
    // are joined verbatim. Throw Error when the text is no URL.
    static std::string apiModels(std::string_view repository, std::string_view path);
    static std::string apiDatasets(std::string_view repository, std::string_view path);
    static std::string resolveModel(std::string_view repository, std::string_view path);
    static std::string resolveDataset(std::string_view repository, std::string_view path);
    // base + "/datasets/" + repository + "/resolve/main"; never throws.
    static std::string resolveDatasetBase(std::string_view repository);

    // The proxies named by https_proxy and http_proxy, each needing a host and
    // an explicit port; nothing when neither gives one.
    static std::optional<platform::ProxySettings> configureProxySettings();

    // A proxy value with any user name and password left out, fit for a log line.
    static std::string redactedProxyValue(std::string_view value);
};

} // namespace orvanta
