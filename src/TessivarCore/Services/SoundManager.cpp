#include "TessivarCore/Services/SoundManager.h"

#include "Platform/Desktop/PulseSounds.h"

#include <QPointer>

namespace tessivar {

SoundManager::SoundManager(std::unique_ptr<platform::Sounds> sounds)
    : m_sounds(std::move(sounds))
{
}

SoundManager& SoundManager::shared()
{
    static SoundManager manager(std::make_unique<platform::PulseSounds>());
    return manager;
}

void SoundManager::playSound(const std::string& name)
{
    QPointer<SoundManager> self(this);
    // The sound finishes on its own thread; only the main thread touches the set.
    // A name without a sound plays nothing and is not reported.
    const auto started = m_sounds->play(name, [self, name] {
        QMetaObject::invokeMethod(
            self.data(),
            [self, name] {
                if (self)
                    self->soundDidFinishPlaying(name);
            },
            Qt::QueuedConnection);
    });
    if (started)
        m_playingSounds.insert(name);
}

void SoundManager::soundDidFinishPlaying(const std::string& name)
{
    m_playingSounds.erase(name);
}

} // namespace tessivar
