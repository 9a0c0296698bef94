// A small capsule of text in a tone on a faint ground of the same tone: the
// persona that rewrote a transcript (brand blue), a built-in persona's mark
// (secondary). The text is shown as it is.
#pragma once

#include <QWidget>

#include <string_view>

#include "TessivarUI/Components/Palette.h"

namespace tessivar {

class Badge : public QWidget {
    Q_OBJECT
public:
    explicit Badge(std::string_view text, QWidget* parent = nullptr);

    void setText(std::string_view text);
    QString text() const { return m_text; }
    void setTone(Tone tone);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    Tone m_tone = Tone::brand;
};

} // namespace tessivar
