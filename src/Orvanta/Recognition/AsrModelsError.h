// The errors of finding, downloading and loading the recognition models.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace orvanta {

class AsrModelsError : public std::runtime_error {
public:
    enum class Kind { modelNotFound, downloadFailed, loadingFailed, modelCompilationFailed };

    static AsrModelsError modelNotFound(const std::string& name, const std::filesystem::path& path)
    {
        return { Kind::modelNotFound, name, "ASR model '" + name + "' not found at: " + path.string() };
    }
    static AsrModelsError downloadFailed(const std::string& text)
    {
        return { Kind::downloadFailed, text, "Failed to download ASR models: " + text };
    }
    static AsrModelsError loadingFailed(const std::string& text)
    {
        return { Kind::loadingFailed, text, "Failed to load ASR models: " + text };
    }
    static AsrModelsError modelCompilationFailed(const std::string& text)
    {
        return { Kind::modelCompilationFailed, text,
            "Failed to compile ASR models: " + text + ". Try deleting the models and re-downloading." };
    }

    Kind kind() const { return m_kind; }
    const std::string& payload() const { return m_payload; }

private:
    AsrModelsError(Kind kind, std::string payload, const std::string& description)
        : std::runtime_error(description)
        , m_kind(kind)
        , m_payload(std::move(payload))
    {
    }

    Kind m_kind;
    std::string m_payload;
};

} // namespace orvanta
