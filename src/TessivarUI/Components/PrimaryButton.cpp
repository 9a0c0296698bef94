/*
 * Paints a push button entirely by itself: a filled rounded body, an optional symbol and the text.
 * The hint and the paint both reserve focusRingMargin around the body and both measure the
 * symbol's share through symbolWidth(), so the two must change together. setSymbol() alters that
 * share, hence it asks for a new layout as well as a repaint.
 */
#include "TessivarUI/Components/PrimaryButton.h"

#include "Platform/Desktop/SystemSymbols.h"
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
constexpr int symbolSpacing = 6;

} // namespace

PrimaryButton::PrimaryButton(std::string_view text, int horizontalPadding, QWidget* parent)
    : QPushButton(productText(text), parent)
    , m_horizontalPadding(horizontalPadding)
{
    setFont(systemFont(13, FontWeight::semibold));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Qt repaints the button as the pointer enters and leaves it; the paint asks underMouse().
    setAttribute(Qt::WA_Hover);
    trackKeyboardFocus(this);
    // Inside the constructor the bare name text is the parameter; the qualified call reads the
    // button's own text, which went through productText().
    setAccessibleName(QPushButton::text());
}

void PrimaryButton::setSymbol(std::string symbol)
{
    m_symbol = std::move(symbol);
    // The size policy is fixed, so the layout has to ask for the new hint or the button would keep
    // the width it had without the symbol.
    updateGeometry();
    update();
}

int PrimaryButton::symbolWidth() const
{
    // Reserves a square as high as the font plus the spacing. The symbol is painted at 0.8 of that
    // height, so with a font height of 16 the reserve is 22, the symbol 12.8, and 9.2 are left
    // before the text.
    return m_symbol.empty() ? 0 : QFontMetrics(font()).height() + symbolSpacing;
}

QSize PrimaryButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int width = metrics.horizontalAdvance(text()) + symbolWidth() + 2 * m_horizontalPadding;
    // The body grows past bodyHeight only when the font height exceeds 20: 16 gives 28 and stays
    // at 32, 24 gives 36.
    return { width + 2 * focusRingMargin, std::max(bodyHeight, metrics.height() + 12) + 2 * focusRingMargin };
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
    else if (underMouse() && isEnabled())
        fill = fill.lighter(110);
    if (!isEnabled())
        painter.setOpacity(0.4);
    QPainterPath shape;
    shape.addRoundedRect(body, cornerRadius, cornerRadius);
    painter.fillPath(shape, fill);
    painter.setPen(Qt::white);
    QRectF label = body;
    if (!m_symbol.empty()) {
        const double side = QFontMetrics(font()).height() * 0.8;
        // Centres symbol and text as one group, so the start is half their joint width left of the
        // middle.
        const double start = body.center().x() - (symbolWidth() + QFontMetrics(font()).horizontalAdvance(text())) / 2.0;
        platform::drawSymbol(painter, m_symbol, QRectF(start, body.center().y() - side / 2, side, side), Qt::white);
        label.setLeft(start + symbolWidth());
        // One unit beyond the measured advance leaves the text a little room; the label is centred
        // in this narrow box, not in the body.
        label.setWidth(QFontMetrics(font()).horizontalAdvance(text()) + 1);
    }
    painter.drawText(label, Qt::AlignCenter | Qt::TextSingleLine, text());
    // Ends the dimming of a disabled button before the focus ring is drawn.
    painter.setOpacity(1);
    if (showsFocusRing(*this))
        paintFocusRing(painter, body, cornerRadius, colours);
}

} // namespace tessivar
