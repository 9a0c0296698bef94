/*
 * Reduces the three facts about the set-up to one state, and maps each state to its fixed symbol,
 * tone and texts.
 */
#include "TessivarPermissions/ModelDownloadState.h"

namespace tessivar {

ModelDownloadState modelDownloadState(bool isDownloading, const std::optional<std::string>& error, bool complete)
{
    if (isDownloading)
        return ModelDownloadState::downloading;
    // An error outweighs completion: with error set and complete true the result is failed. An
    // empty error string still counts, since the optional holds a value.
    if (error)
        return ModelDownloadState::failed;
    if (complete)
        return ModelDownloadState::ready;
    return ModelDownloadState::idle;
}

ModelDownloadLook modelDownloadLook(ModelDownloadState state)
{
    switch (state) {
    case ModelDownloadState::downloading: return {};
    case ModelDownloadState::failed:
        return { "exclamationmark.triangle.fill", Tone::orange, "Download failed", "", true };
    case ModelDownloadState::ready: return { "checkmark.circle.fill", Tone::green, "Ready!", "", false };
    case ModelDownloadState::idle:
        return { "arrow.down.circle", Tone::brand, "Download model",
            "Speech recognition models enable offline transcription", false };
    }
    // Reached for a value outside the four enumerators; it yields the same empty look as
    // downloading.
    return {};
}

} // namespace tessivar
