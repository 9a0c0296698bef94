// The errors of finding, downloading and loading the recognition models.
#pragma once

#include <filesystem>
#include <string>

#include "Platform/Base/KindedError.h"

namespace orvanta {

// Gives each failure of the recognition models a kind to branch on, a short payload and a full
// sentence for people. The static factories build the sentence around the text they are given, and
// for a missing model the payload is the name alone, with the path only in the sentence.
enum class AsrModelsErrorKind { modelNotFound, downloadFailed, loadingFailed, modelCompilationFailed };

class AsrModelsError : public platform::KindedError<AsrModelsErrorKind> {
public:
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

    const std::string& payload() const { return message(); }

private:
    // Private, so new errors come from the factories. The base takes the description before the
    // payload, the reverse of the order here, and as both are strings a swap could go unnoticed.
    AsrModelsError(Kind kind, std::string payload, const std::string& description)
        : KindedError(kind, description, std::move(payload))
    {
    }
};

} // namespace orvanta
