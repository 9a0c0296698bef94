// A small capsule of text in a tone on a faint ground of the same tone: the
// persona that rewrote a transcript (brand blue), a built-in persona's mark
// (secondary), "Free" (green), a price (orange). The text is shown as it is.
#pragma once

#include <QWidget>

#include <string_view>

#include "TessivarUI/Components/Palette.h"

namespace tessivar {

class Badge : public QWidget {
    Q_OBJECT
public:
    struct Look {
        Tone tone = Tone::brand; // of the text, and of the ground at the opacity
        double groundOpacity = 0.1;
        double fontSize = 9;
        int horizontalInset = 6;
        int verticalInset = 2;
    };

    explicit Badge(std::string_view text, QWidget* parent = nullptr);
    Badge(std::string_view text, Look look, QWidget* parent = nullptr);

    void setText(std::string_view text);
    QString text() const { return m_text; }
    void setTone(Tone tone);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look m_look;
    QString m_text;
};

} // namespace tessivar
