// One system symbol drawn at a font size in a tone or a colour, with a scale
// and a rotation that animations may drive. A symbol the table does not know
// takes its room and draws nothing.
#pragma once

#include <QWidget>

#include <string>
#include <string_view>

#include "TessivarUI/Components/Palette.h"

namespace tessivar {

class SymbolLabel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double scale READ scale WRITE setScale)
    Q_PROPERTY(double rotation READ rotation WRITE setRotation)
public:
    // size: the font size in points the symbol stands beside.
    SymbolLabel(std::string_view symbolName, double size, Tone tone, QWidget* parent = nullptr);

    void setSymbol(std::string_view symbolName);
    const std::string& symbol() const { return m_symbol; }
    void setTone(Tone tone);
    Tone tone() const { return m_tone; }
    void setScale(double scale);
    double scale() const { return m_scale; }
    // Degrees, clockwise.
    void setRotation(double degrees);
    double rotation() const { return m_rotation; }
    void setOpacity(double opacity);
    double opacity() const { return m_opacity; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string m_symbol;
    double m_size;
    Tone m_tone;
    double m_scale = 1.0;
    double m_rotation = 0.0;
    double m_opacity = 1.0;
};

} // namespace tessivar
