// What the dictation shortcut needs of the engine coordinator: whether a
// recording runs, and starting or stopping one.
#pragma once

#ifndef Q_MOC_RUN
#include <QCoroTask>
#endif

#include "TessivarCore/Published.h"

namespace tessivar {

class DictationEngine {
public:
    virtual ~DictationEngine() = default;

    // Throws std::exception with a description when the recording cannot start.
    virtual QCoro::Task<void> startRecording() = 0;
    virtual QCoro::Task<void> stopRecording() = 0;

    // The engine assigns it; observers follow it.
    Published<bool> isRecording { false };
};

} // namespace tessivar
