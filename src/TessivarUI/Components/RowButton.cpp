/*
 * Paints the rounded background and focus ring of a button whose content is a horizontal layout of
 * child widgets. The layout also decides both size hints, while the look affects painting only.
 * The caller fills the row first and then calls passThroughClicks().
 */
#include "TessivarUI/Components/RowButton.h"

#include "TessivarUI/Components/ButtonPainting.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace tessivar {

RowButton::RowButton(Card::Look look, int padding, QWidget* parent)
    : QAbstractButton(parent)
    , m_look(look)
    , m_row(new QHBoxLayout(this))
{
    m_row->setContentsMargins(padding, padding, padding, padding);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    trackKeyboardFocus(this);
}

void RowButton::passThroughClicks()
{
    // The search covers nested children too, but only those present now; widgets added later need
    // another call.
    for (QWidget* child : findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void RowButton::setLook(Card::Look look)
{
    m_look = look;
    // A repaint is enough, since no size depends on the look.
    update();
}

QSize RowButton::sizeHint() const
{
    // Its texts elide: as wide as the row's least, as tall as it asks.
    return { m_row->minimumSize().width(), m_row->sizeHint().height() };
}

QSize RowButton::minimumSizeHint() const
{
    return m_row->minimumSize();
}

void RowButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Palette colours = Palette::of(*this);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), m_look.cornerRadius, m_look.cornerRadius);
    // A look without a fill tone falls back to the palette's material; fillOpacity applies to
    // either.
    const QColor fill = m_look.fill ? colours.tone(*m_look.fill) : colours.material;
    painter.fillPath(shape, withOpacity(fill, m_look.fillOpacity));
    if (showsFocusRing(*this)) {
        // The background fills the whole widget, so the ring is moved inwards to stay within its
        // bounds.
        const double inset = focusRingMargin;
        paintFocusRing(painter, QRectF(rect()).adjusted(inset, inset, -inset, -inset), m_look.cornerRadius, colours);
    }
}

} // namespace tessivar
