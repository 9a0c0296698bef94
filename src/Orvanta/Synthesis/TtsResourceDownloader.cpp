/*
 * Fetches a lexicon or voice file from the model repository into the Kokoro cache folder unless
 * something of that name is already there. Lexicon files go through the asset downloader with a
 * writer that checks the body first; voices are fetched into memory, checked, and then written
 * here. In both paths a standard exception from the fetch is turned into a TTSError that carries
 * its text.
 */
#include "Orvanta/Synthesis/TtsResourceDownloader.h"

#include <nlohmann/json.hpp>

#include "Orvanta/Hub/AssetDownloader.h"
#include "Orvanta/Hub/DownloadUtils.h"
#include "Orvanta/Hub/ModelRegistry.h"
#include "Orvanta/Synthesis/TTSError.h"
#include "Orvanta/Synthesis/TtsConstants.h"
#include "Orvanta/Synthesis/TtsModels.h"
#include "Platform/Base/Files.h"

namespace orvanta::TtsResourceDownloader {
namespace fs = std::filesystem;
namespace {

fs::path kokoroFolder()
{
    return TtsModels::getCacheDirectory() / TtsConstants::defaultModelsSubdirectory / "kokoro";
}

void requireJson(const std::string& bytes, std::string_view what)
{
    // accept only tests the syntax and does not throw. An HTML page sent with a success status is
    // refused, but a bare number or null passes, since no structure is asked for.
    if (!nlohmann::json::accept(bytes))
        throw std::runtime_error("the answer for " + std::string(what) + " is not JSON");
}

void requireValidVoice(std::string_view voice)
{
    if (!isValidVoiceName(voice))
        throw TTSError::modelNotFound("Voice name \"" + std::string(voice) + "\" is not a plain file name");
}

} // namespace

const AppLogger& logger()
{
    static const AppLogger logger("TtsResourceDownloader");
    return logger;
}

bool isValidVoiceName(std::string_view voice)
{
    // The name becomes part of a URL and of a local path, so it must stay one component:
    // "af_heart" passes, "a/b" does not. A NUL would end the path early where the system reads it
    // as a C string.
    return !voice.empty() && voice != "." && voice != ".." && voice.find('/') == std::string_view::npos
        && voice.find('\0') == std::string_view::npos;
}

fs::path ensureLexiconFile(std::string_view name, const std::stop_token& stop)
{
    const fs::path folder = kokoroFolder();
    platform::createDirectories(folder);
    fs::path local = folder / name;
    std::error_code error;
    // An existing file is returned without a look at its content and without any network access.
    if (fs::exists(fs::symlink_status(local, error)))
        return local;
    const std::string remote = ModelRegistry::resolveModel(TtsConstants::defaultRepository, name);
    const std::string description(name);
    const AssetDownloader::Descriptor descriptor { .description = description,
        .remoteURL = remote,
        .destinationURL = local,
        .skipIfExists = true,
        .transferMode = AssetDownloader::DataMode { [description](const std::string& bytes, const fs::path& to) {
            // The check must come before the write: a bad body left on disk would be taken for a
            // finished file by the next call.
            requireJson(bytes, description);
            AssetDownloader::defaultDataWriter(bytes, to);
        } } };
    try {
        return AssetDownloader::ensure(descriptor, *DownloadUtils::sharedSession(), logger(), stop);
    } catch (const std::exception& failure) {
        throw TTSError::modelNotFound("Failed to download " + description + ": " + failure.what());
    }
}

std::string downloadVoiceEmbedding(std::string_view voice, const std::stop_token& stop)
{
    // ensureVoiceEmbedding has checked the name before it builds its own path; this check covers
    // direct calls.
    requireValidVoice(voice);
    const std::string remote
        = ModelRegistry::resolveModel(TtsConstants::defaultRepository, "voices/" + std::string(voice) + ".json");
    const std::string description = std::string(voice) + " voice embedding JSON";
    logger().debug("Fetching " + description + " from " + remote);
    try {
        auto result = DownloadUtils::sharedSession()->data({ .url = remote }, stop);
        // This error and a JSON refusal are both caught below, so their text ends up in the
        // TTSError.
        if (!result.response.isSuccess())
            throw AssetDownloader::Error(description, result.response.statusCode);
        requireJson(result.body, description);
        logger().info("Downloaded voice embedding JSON for " + std::string(voice));
        // body is a member and not a local variable, so without the move the return would copy it.
        return std::move(result.body);
    } catch (const std::exception& failure) {
        throw TTSError::modelNotFound(
            "Voice embedding JSON unavailable for " + std::string(voice) + ": " + failure.what());
    }
}

void ensureVoiceEmbedding(std::string_view voice, const std::stop_token& stop)
{
    requireValidVoice(voice);
    const fs::path folder = kokoroFolder() / "voices";
    platform::createDirectories(folder);
    const fs::path local = folder / (std::string(voice) + ".json");
    std::error_code error;
    if (fs::exists(fs::symlink_status(local, error)))
        return;
    // The download runs to its end before writing starts, so a failed fetch leaves the path empty
    // and the next call tries again.
    platform::writeFileAtomically(local, downloadVoiceEmbedding(voice, stop));
    logger().info("Voice embedding cached: " + std::string(voice));
}

} // namespace orvanta::TtsResourceDownloader
