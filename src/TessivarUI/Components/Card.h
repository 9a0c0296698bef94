// A rounded panel that holds other views: the tinted banners of the popover
// and the onboarding pages, the shortcut box and, in the settings window, the
// grouped sections. Its fill is a tone at an opacity, or the translucent
// material; it may carry a thin outline.
#pragma once

#include <QWidget>

#include <optional>

#include "TessivarUI/Components/Palette.h"

namespace tessivar {

class Card : public QWidget {
    Q_OBJECT
public:
    struct Look {
        std::optional<Tone> fill; // none: the material
        double fillOpacity = 1.0;
        double cornerRadius = 8;
        bool outlined = false;
    };

    explicit Card(Look look, QWidget* parent = nullptr);

    void setLook(Look look);
    const Look& look() const { return m_look; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look m_look;
};

// The look of a banner: the tone at 10 % in a rectangle of radius 6.
Card::Look bannerLook(Tone tone, double opacity = 0.1);

} // namespace tessivar
