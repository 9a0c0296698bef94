#include "TessivarUI/Popover/PopoverCues.h"

namespace tessivar {
namespace {

std::string_view statusTextOf(const PopoverState& state)
{
    if (state.isRecording)
        return "Transcribing...";
    if (state.isModelsReady)
        return "Ready to transcribe";
    // A load that failed is over, and nothing can be transcribed: the model row tells why.
    if (state.engineError)
        return "Speech model unavailable";
    if (state.criticalPermissionsGranted)
        return "Loading models...";
    return "Ready to transcribe";
}

} // namespace

PopoverCues popoverCues(const PopoverState& state)
{
    PopoverCues cues;
    cues.statusText = statusTextOf(state);
    cues.showsLevelMeter = state.isRecording;
    cues.showsPermissionRow = !state.criticalPermissionsGranted;
    cues.showsLoadingRow = state.criticalPermissionsGranted && !state.isModelsReady && !state.isRecording;
    // A failed load is over: the row tells why instead of spinning for ever.
    if (cues.showsLoadingRow && state.engineError)
        cues.modelErrorText = std::string(state.modelFailure.value_or(ModelSetupFailure {}).headline());
    return cues;
}

} // namespace tessivar
