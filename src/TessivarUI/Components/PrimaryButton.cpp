#include "TessivarUI/Components/PrimaryButton.h"

#include "TessivarUI/Components/ButtonPainting.h"
#include "TessivarUI/Components/Palette.h"
#include "TessivarUI/Components/TextLabel.h"
#include "TessivarUI/Components/Typography.h"

#include <QPainter>
#include <QPainterPath>

namespace tessivar {
namespace {

constexpr int bodyHeight = 32;
constexpr double cornerRadius = 7;

} // namespace

PrimaryButton::PrimaryButton(std::string_view text, int horizontalPadding, QWidget* parent)
    : QPushButton(productText(text), parent)
    , m_horizontalPadding(horizontalPadding)
{
    setFont(systemFont(13, FontWeight::semibold));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    trackKeyboardFocus(this);
    setAccessibleName(QPushButton::text());
}

QSize PrimaryButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int width = metrics.horizontalAdvance(text()) + 2 * m_horizontalPadding;
    return { width + 2 * focusRingMargin, std::max(bodyHeight, metrics.height() + 12) + 2 * focusRingMargin };
}

void PrimaryButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QPushButton::enterEvent(event);
}

void PrimaryButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QPushButton::leaveEvent(event);
}

void PrimaryButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Palette colours = Palette::of(*this);
    const QRectF body = QRectF(rect()).adjusted(focusRingMargin, focusRingMargin, -focusRingMargin, -focusRingMargin);
    QColor fill = colours.brand;
    if (isDown())
        fill = fill.darker(115);
    else if (m_hovered && isEnabled())
        fill = fill.lighter(110);
    if (!isEnabled())
        painter.setOpacity(0.4);
    QPainterPath shape;
    shape.addRoundedRect(body, cornerRadius, cornerRadius);
    painter.fillPath(shape, fill);
    painter.setPen(Qt::white);
    painter.drawText(body, Qt::AlignCenter | Qt::TextSingleLine, text());
    painter.setOpacity(1);
    if (showsFocusRing(*this))
        paintFocusRing(painter, body, cornerRadius, colours);
}

} // namespace tessivar
