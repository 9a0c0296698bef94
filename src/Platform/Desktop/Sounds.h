// The short feedback sounds of the product, by the names it gives them ("Purr",
// "Pop", "Glass", "Basso" and "beep").
#pragma once

#include <functional>
#include <string_view>

#include "Platform/Base/Outcome.h"
#include "Platform/Desktop/DesktopError.h"

namespace platform {

class Sounds {
public:
    // Runs on any thread once the sound has finished or could not be played.
    using FinishedHandler = std::function<void()>;

    virtual ~Sounds() = default;

    // Starts playing and returns at once. Nothing is started for a name that has
    // no sound, or whose sound file is missing, and the answer says which
    // (noSuchSound). A sound server that fails later is only logged.
    virtual Outcome<DesktopError> play(std::string_view name, FinishedHandler onFinished) = 0;
};

} // namespace platform
