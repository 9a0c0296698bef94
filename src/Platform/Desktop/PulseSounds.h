// The feedback sounds as sounds of the freedesktop theme, decoded with libsndfile
// and played through the sound server on one worker thread, one after another.
#pragma once

#include "Platform/Desktop/Sounds.h"

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

namespace platform {

class PulseSounds final : public Sounds {
public:
    explicit PulseSounds(std::filesystem::path themeFolder = "/usr/share/sounds/freedesktop/stereo");
    ~PulseSounds() override;

    Outcome<DesktopError> play(std::string_view name, FinishedHandler onFinished) override;

    // The theme file of a product sound name; none for a name the product does not use.
    static std::optional<std::string_view> themeSoundOf(std::string_view name);

private:
    struct Request {
        std::filesystem::path file;
        FinishedHandler onFinished;
    };

    void run(const std::stop_token& stop);
    static void playFile(const std::filesystem::path& file);

    std::filesystem::path m_themeFolder;
    std::mutex m_mutex;
    std::condition_variable_any m_wake;
    std::deque<Request> m_requests;
    std::jthread m_worker;
};

} // namespace platform
