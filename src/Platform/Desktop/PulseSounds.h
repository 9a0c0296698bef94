// The feedback sounds as sounds of the freedesktop theme, decoded with libsndfile
// and played through the sound server on a pool of one thread, one after another.
#pragma once

#include "Platform/Desktop/Sounds.h"

#include <filesystem>
#include <optional>

#include <QThreadPool>

namespace platform {

class PulseSounds final : public Sounds {
public:
    explicit PulseSounds(std::filesystem::path themeFolder = "/usr/share/sounds/freedesktop/stereo");
    ~PulseSounds() override;

    Outcome<DesktopError> play(std::string_view name, FinishedHandler onFinished) override;

    // The theme file of a product sound name; none for a name the product does not use.
    static std::optional<std::string_view> themeSoundOf(std::string_view name);

private:
    static void playFile(const std::filesystem::path& file);

    std::filesystem::path m_themeFolder;
    QThreadPool m_player; // the sounds already asked for play before it goes
};

} // namespace platform
