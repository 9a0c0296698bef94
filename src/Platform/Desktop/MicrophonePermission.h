// Whether the application may record. The desktop has no prompt for it: the
// permission is granted when an input source can be opened. Both calls may wait
// for the sound server, so make them off the main thread.
#pragma once

namespace platform {

enum class RecordPermission { undetermined, denied, granted };

class MicrophonePermission {
public:
    virtual ~MicrophonePermission() = default;

    virtual RecordPermission recordPermission() = 0;
    // Asks again; true when recording is possible now.
    virtual bool requestRecordPermission() = 0;
};

// Granted when the sound server has a source to record from, a microphone or a
// monitor the user chose; undetermined while there is no server or no such
// source, since one may still appear.
class PulseMicrophonePermission final : public MicrophonePermission {
public:
    RecordPermission recordPermission() override;
    bool requestRecordPermission() override;
};

} // namespace platform
