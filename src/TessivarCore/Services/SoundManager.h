// The feedback sounds of a recording's start and stop, a finished transcription
// and an error. Each sound is kept in playingSounds from its start until it has
// finished; everything runs on the main thread.
#pragma once

#include "Platform/Desktop/Sounds.h"

#include <QObject>

#include <memory>
#include <set>
#include <string>

namespace tessivar {

class SoundManager : public QObject {
    Q_OBJECT
public:
    explicit SoundManager(std::unique_ptr<platform::Sounds> sounds);

    static SoundManager& shared();

    void playStartRecording() { playSound("Purr"); }
    void playStopRecording() { playSound("Pop"); }
    void playTranscriptionComplete() { playSound("Glass"); }
    void playError() { playSound("Basso"); }
    // The alert sound for a refused action, such as a shortcut press without a microphone.
    void beep() { playSound("beep"); }

    // The names of the sounds still playing; a name plays at most once at a time in this set.
    const std::set<std::string>& playingSounds() const { return m_playingSounds; }

private:
    void playSound(const std::string& name);
    void soundDidFinishPlaying(const std::string& name);

    std::unique_ptr<platform::Sounds> m_sounds;
    std::set<std::string> m_playingSounds;
};

} // namespace tessivar
