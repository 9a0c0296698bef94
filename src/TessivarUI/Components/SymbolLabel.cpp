/*
 * Paints one named symbol in the middle of a square widget. The setters store a value and request
 * a repaint but leave the size hint alone, so animating the scale or rotation does not disturb the
 * layout around it.
 */
#include "TessivarUI/Components/SymbolLabel.h"

#include "Platform/Desktop/SystemSymbols.h"

#include <QPainter>

#include <cmath>

namespace tessivar {
namespace {

// A symbol's box is a little larger than the text size it stands beside,
// with room for a scale of 1.1 without clipping.
constexpr double boxPerSize = 1.25;
constexpr double glyphPerSize = 1.0;

} // namespace

SymbolLabel::SymbolLabel(std::string_view symbolName, double size, Tone tone, QWidget* parent)
    : QWidget(parent)
    , m_symbol(symbolName)
    , m_size(size)
    , m_tone(tone)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
}

void SymbolLabel::setSymbol(std::string_view symbolName)
{
    if (m_symbol == symbolName)
        return;
    m_symbol = symbolName;
    update();
}

void SymbolLabel::setTone(Tone tone)
{
    m_tone = tone;
    update();
}

void SymbolLabel::setScale(double scale)
{
    m_scale = scale;
    update();
}

void SymbolLabel::setRotation(double degrees)
{
    m_rotation = degrees;
    update();
}

void SymbolLabel::setOpacity(double opacity)
{
    m_opacity = opacity;
    update();
}

QSize SymbolLabel::sizeHint() const
{
    // Rounded up so the box is never smaller than asked: size 13 gives 16.25, hence 17.
    const int side = static_cast<int>(std::ceil(m_size * boxPerSize));
    return { side, side };
}

void SymbolLabel::paintEvent(QPaintEvent*)
{
    // An invisible symbol skips the drawing but keeps its room in the layout.
    if (m_opacity <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacity);
    const QPointF centre = QRectF(rect()).center();
    // The origin moves to the centre first, so that rotation and scale act about the symbol's
    // middle; the rectangle below is centred on that origin.
    painter.translate(centre);
    painter.rotate(m_rotation);
    painter.scale(m_scale, m_scale);
    const double side = m_size * glyphPerSize;
    platform::drawSymbol(painter, m_symbol, QRectF(-side / 2, -side / 2, side, side), Palette::of(*this).tone(m_tone));
}

} // namespace tessivar
