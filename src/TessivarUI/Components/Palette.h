// The colours of the views in the light and the dark appearance: text tones,
// the brand blue and the system's signal colours, and the translucent fills of
// materials and highlights. The appearance follows the widget's own palette,
// so a palette change redraws the views in the other set.
#pragma once

#include <QColor>
#include <QPalette>

class QWidget;

namespace tessivar {

enum class Tone { primary, secondary, tertiary, brand, green, orange, red, gray, white };

struct Palette {
    bool dark = false;
    QColor text; // primary labels
    QColor secondaryText;
    QColor tertiaryText;
    QColor separator;
    QColor material; // translucent control fill
    QColor gray; // the system gray, full strength
    QColor brand;
    QColor green;
    QColor orange;
    QColor red;
    QColor focusRing;

    QColor tone(Tone tone) const;

    static Palette of(const QPalette& palette);
    static Palette of(const QWidget& widget);
};

// c with its alpha multiplied by opacity.
QColor withOpacity(QColor color, double opacity);

// The application palettes of the two appearances, for the developer's
// screenshot tool and the tests that draw both.
QPalette lightApplicationPalette();
QPalette darkApplicationPalette();

} // namespace tessivar
