// What the popover's header says and shows for a state of the engine and the
// permissions: the status line, the permission row with its "Fix", the model
// row (loading, or why the models are not there, with "Retry" and "Fix"), and
// the level meter. Plain values, so that every combination can be checked
// without a widget.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#ifndef Q_MOC_RUN
#include "TessivarCore/Dictation/ModelSetupFailure.h"
#endif

namespace tessivar {

struct PopoverState {
    bool isRecording = false;
    bool isModelsReady = false;
    bool criticalPermissionsGranted = false;
    // The engine's last error; with the models not ready it means no load is running.
    std::optional<std::string> engineError;
    // The words of the models' failure, when the engine has them.
    std::optional<ModelSetupFailure> modelFailure = std::nullopt;
};

struct PopoverCues {
    std::string_view statusText;
    bool showsLevelMeter = false;
    bool showsPermissionRow = false;
    // The row under the status: the models loading, or why they are not there.
    bool showsLoadingRow = false;
    // What failed, in that row in place of the spinner, beside "Retry" and "Fix".
    std::optional<std::string> modelErrorText;
};

PopoverCues popoverCues(const PopoverState& state);

} // namespace tessivar
