/*
 * Measures and paints a short text inside a rounded capsule; text and ground share one tone and
 * differ in opacity.
 */
#include "TessivarUI/Components/Badge.h"

#include "TessivarUI/Components/Typography.h"

#include <QPainter>
#include <QPainterPath>

namespace tessivar {

Badge::Badge(std::string_view text, QWidget* parent)
    : Badge(text, Look {}, parent)
{
}

Badge::Badge(std::string_view text, Look look, QWidget* parent)
    : QWidget(parent)
    , m_look(look)
{
    setFont(systemFont(m_look.fontSize, FontWeight::medium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setText(text);
}

void Badge::setText(std::string_view text)
{
    // The view needn't end in a null byte, so its length is passed along; the QString is a copy,
    // and the caller's buffer may go afterwards.
    m_text = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    setAccessibleName(m_text);
    // The size hint depends on the text, so the layout has to ask for it again.
    updateGeometry();
    update();
}

void Badge::setTone(Tone tone)
{
    m_look.tone = tone;
    // A tone doesn't change the size, so a repaint is enough.
    update();
}

QSize Badge::sizeHint() const
{
    const QFontMetrics metrics(font());
    // With the default insets, a text 40 wide and 11 high gives 52 by 15.
    return { metrics.horizontalAdvance(m_text) + 2 * m_look.horizontalInset,
        metrics.height() + 2 * m_look.verticalInset };
}

void Badge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Palette colours = Palette::of(*this);
    const QRectF area = rect();
    QPainterPath capsule;
    capsule.addRoundedRect(area, area.height() / 2, area.height() / 2);
    const QColor tone = colours.tone(m_look.tone);
    painter.fillPath(capsule, withOpacity(tone, m_look.groundOpacity));
    painter.setPen(tone);
    painter.drawText(area, Qt::AlignCenter | Qt::TextSingleLine, m_text);
}

} // namespace tessivar
