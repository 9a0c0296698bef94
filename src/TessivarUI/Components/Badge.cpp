#include "TessivarUI/Components/Badge.h"

#include "TessivarUI/Components/Palette.h"
#include "TessivarUI/Components/Typography.h"

#include <QPainter>
#include <QPainterPath>

namespace tessivar {
namespace {

constexpr int horizontalInset = 6;
constexpr int verticalInset = 2;
constexpr double fontSize = 9;

} // namespace

Badge::Badge(std::string_view text, QWidget* parent)
    : QWidget(parent)
{
    setFont(systemFont(fontSize, FontWeight::medium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setText(text);
}

void Badge::setText(std::string_view text)
{
    m_text = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    setAccessibleName(m_text);
    updateGeometry();
    update();
}

void Badge::setTone(Tone tone)
{
    m_tone = tone;
    update();
}

QSize Badge::sizeHint() const
{
    const QFontMetrics metrics(font());
    return { metrics.horizontalAdvance(m_text) + 2 * horizontalInset, metrics.height() + 2 * verticalInset };
}

void Badge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Palette colours = Palette::of(*this);
    const QRectF area = rect();
    QPainterPath capsule;
    capsule.addRoundedRect(area, area.height() / 2, area.height() / 2);
    painter.fillPath(capsule, withOpacity(colours.tone(m_tone), 0.1));
    painter.setPen(colours.tone(m_tone));
    painter.drawText(area, Qt::AlignCenter | Qt::TextSingleLine, m_text);
}

} // namespace tessivar
