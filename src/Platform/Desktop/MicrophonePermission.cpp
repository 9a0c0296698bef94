#include "Platform/Desktop/MicrophonePermission.h"

#include "Platform/Base/Log.h"
#include "Platform/Desktop/DesktopError.h"
#include "Platform/Desktop/PulseMicrophone.h"

namespace platform {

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
        writeLog(LogLevel::notice, "com.tessivar.core", "Microphone", error.what());
        return false;
    }
}

} // namespace platform
