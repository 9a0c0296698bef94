// The quieter buttons: a bordered one in the default style ("Previous"), and
// plain ones that are only a text and or a symbol in a tone ("Fix", "Clear",
// "Settings", "Quit", "Skip for now", the copy symbol). Each takes the
// keyboard focus and shows a focus ring; a symbol-only button is named for
// screen readers by its caller.
#pragma once

#include <QPushButton>

#include <string>
#include <string_view>

#include "TessivarUI/Components/Palette.h"

namespace tessivar {

class SecondaryButton : public QPushButton {
    Q_OBJECT
public:
    enum class Style { bordered, plain };
    struct Look {
        Style style = Style::plain;
        Tone tone = Tone::primary;
        double fontSize = 13;
        std::string symbol; // drawn before the text; empty for none
        double symbolSize = 0; // 0: the font size
    };

    static Look plain(Tone tone, double fontSize, std::string symbol = {}, double symbolSize = 0);
    static Look bordered(double fontSize);

    SecondaryButton(std::string_view text, Look look, QWidget* parent = nullptr);

    void setTone(Tone tone);
    void setSymbol(std::string symbol);
    void setSymbolOpacity(double opacity);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double symbolSide() const;
    QSize bodySize() const;
    void paintBody(QPainter& painter, const QRectF& body, const Palette& colours) const;

    Look m_look;
    double m_symbolOpacity = 1.0;
};

} // namespace tessivar
