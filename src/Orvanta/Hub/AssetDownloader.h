// Makes sure that one remote file exists at a local path, fetching it when
// needed: the synthesiser's vocabulary and lexicon come this way. Nothing is
// written unless the answer is a success.
#pragma once

#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>
#include <variant>

#include "Orvanta/Foundation/AppLogger.h"
#include "Platform/Base/KindedError.h"
#include "Platform/Base/URLSession.h"

namespace orvanta {

class AssetDownloader {
public:
    enum class ErrorKind { invalidResponse };

    class Error : public platform::KindedError<ErrorKind> {
    public:
        Error(std::string description, int statusCode);
        // The asset's description, as the download named it.
        const std::string& description() const { return message(); }
        int statusCode() const { return m_statusCode; }

    private:
        int m_statusCode;
    };

    // Takes the downloaded bytes and the destination.
    using DataWriter = std::function<void(const std::string& bytes, const std::filesystem::path& destination)>;
    // Takes the temporary file of the download and the destination.
    using FileMover
        = std::function<void(const std::filesystem::path& temporary, const std::filesystem::path& destination)>;

    struct DataMode {
        DataWriter writer;
    };
    struct FileMode {
        FileMover mover;
    };
    using TransferMode = std::variant<DataMode, FileMode>;

    struct Descriptor {
        std::string description;
        std::string remoteURL;
        std::filesystem::path destinationURL;
        bool skipIfExists = false;
        TransferMode transferMode;
    };

    // Writes the bytes to a temporary sibling and renames it over the destination.
    static void defaultDataWriter(const std::string& bytes, const std::filesystem::path& destination);
    // Renames the download over the destination in one step.
    static void defaultFileMover(const std::filesystem::path& temporary, const std::filesystem::path& destination);

    // Gives the destination. Throws Error for a status outside 200 to 299,
    // and the session's, writer's or mover's own errors unchanged.
    static std::filesystem::path ensure(const Descriptor& descriptor, platform::URLSession& session,
        const AppLogger& logger, const std::stop_token& stop = {});

    static std::string fetchData(const std::string& url, const std::string& description, platform::URLSession& session,
        const AppLogger& logger, const std::stop_token& stop = {});
};

} // namespace orvanta
