// What the download page shows for the state of the background download:
// running, failed with the engine's error, ready, or not started; and the
// symbol, colour and texts of each.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "TessivarUI/Components/Palette.h"

namespace tessivar {

enum class ModelDownloadState { downloading, failed, ready, idle };

// Decided in this order: running, failed, ready, idle.
ModelDownloadState modelDownloadState(bool isDownloading, const std::optional<std::string>& error, bool complete);

struct ModelDownloadLook {
    std::string_view symbol; // empty while downloading: the progress block stands there
    Tone tone = Tone::brand;
    std::string_view title; // empty while downloading
    std::string_view explanation; // under the title; empty for none
    bool showsError = false; // the error text and "Retry"
};

ModelDownloadLook modelDownloadLook(ModelDownloadState state);

} // namespace tessivar
