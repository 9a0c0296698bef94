// The short feedback sounds of the product, by the names it gives them ("Purr",
// "Pop", "Glass", "Basso" and "beep").
#pragma once

#include <functional>
#include <string_view>

namespace platform {

class Sounds {
public:
    // Runs on any thread once the sound has finished or could not be played.
    using FinishedHandler = std::function<void()>;

    virtual ~Sounds() = default;

    // Starts playing and returns at once; false, with nothing started, for a name
    // that has no sound.
    virtual bool play(std::string_view name, FinishedHandler onFinished) = 0;
};

} // namespace platform
