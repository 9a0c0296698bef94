// The status item's image: the application's own drawing of a waveform in a
// ring, in the panel's text colour, turning red while a recording runs. Drawn
// anew on every call; nothing is cached.
#pragma once

#include <QIcon>

namespace tessivar {

class MenuBarIcon {
public:
    MenuBarIcon() = delete;

    static QIcon loadIcon(bool isRecording);
    // The symbol that names the icon where a symbol is asked for.
    static const char* systemIconName(bool isRecording)
    {
        return isRecording ? "waveform.circle.fill" : "waveform.circle";
    }
};

} // namespace tessivar
