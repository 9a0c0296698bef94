#include "Platform/Desktop/MicrophonePermission.h"

#include "Platform/Base/Logger.h"
#include "Platform/Desktop/DesktopError.h"
#include "Platform/Desktop/PulseMicrophone.h"

namespace platform {
namespace {

const Logger logger("com.tessivar.core", "Microphone");

} // namespace

RecordPermission PulseMicrophonePermission::recordPermission()
{
    return requestRecordPermission() ? RecordPermission::granted : RecordPermission::undetermined;
}

bool PulseMicrophonePermission::requestRecordPermission()
{
    try {
        PulseMicrophone::recordingSourceFormat();
        return true;
    } catch (const DesktopError& error) {
        logger.notice(error.what());
        return false;
    }
}

} // namespace platform
