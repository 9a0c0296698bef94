/*
 * Draws a rounded panel from its Look behind whatever children it holds. Colours are looked up at
 * each paint, so a changed palette needs no stored state refreshed.
 */
#include "TessivarUI/Components/Card.h"

#include "TessivarUI/Components/ButtonPainting.h"

#include <QPainter>
#include <QPainterPath>

namespace tessivar {

Card::Look bannerLook(Tone tone, double opacity)
{
    return { tone, opacity, 6, false };
}

Card::Card(Look look, QWidget* parent)
    : QWidget(parent)
    , m_look(look)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void Card::setLook(Look look)
{
    m_look = look;
    update();
}

void Card::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Palette colours = Palette::of(*this);
    // Half a pixel in on each side puts the one-pixel outline on pixel centres, which keeps it
    // sharp and inside the widget.
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(area, m_look.cornerRadius, m_look.cornerRadius);
    const QColor fill = m_look.fill ? colours.tone(*m_look.fill) : colours.material;
    painter.fillPath(shape, withOpacity(fill, m_look.fillOpacity));
    if (m_look.outlined) {
        painter.setPen(QPen(colours.separator, 1));
        painter.drawPath(shape);
    }
    // The ring is drawn for a body shrunk by its margin, so that it stays within the card. A
    // radius of 8 becomes 5 there, and a small one stops at 2.
    if (focusPolicy() != Qt::NoFocus && showsFocusRing(*this))
        paintFocusRing(painter, area.adjusted(focusRingMargin, focusRingMargin, -focusRingMargin, -focusRingMargin),
            std::max(2.0, m_look.cornerRadius - focusRingMargin), colours);
}

} // namespace tessivar
