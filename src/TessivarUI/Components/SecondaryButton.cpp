/*
 * Sizes and paints a button in one of two styles, bordered or plain, both described by a Look.
 * symbolSide() and bodySize() feed the size hint, and paintEvent() lays out symbol, spacing and
 * text with the same factors, so a change to one side needs the other. Setters that alter only
 * colour or opacity repaint; setSymbol() also renews the layout, because the width depends on it.
 */
#include "TessivarUI/Components/SecondaryButton.h"

#include "Platform/Desktop/SystemSymbols.h"
#include "TessivarUI/Components/ButtonPainting.h"
#include "TessivarUI/Components/TextLabel.h"
#include "TessivarUI/Components/Typography.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tessivar {
namespace {

constexpr double borderedRadius = 6;
constexpr double plainRadius = 4;
constexpr int borderedPadding = 12;
constexpr int borderedHeight = 26;
constexpr int symbolSpacing = 4;

} // namespace

SecondaryButton::Look SecondaryButton::plain(Tone tone, double fontSize, std::string symbol, double symbolSize)
{
    return { Style::plain, tone, fontSize, std::move(symbol), symbolSize };
}

SecondaryButton::Look SecondaryButton::bordered(double fontSize)
{
    // The zero symbol size stands for the font size, so a symbol set later with setSymbol() is
    // drawn at that size.
    return { Style::bordered, Tone::primary, fontSize, {}, 0 };
}

SecondaryButton::SecondaryButton(std::string_view text, Look look, QWidget* parent)
    : QPushButton(productText(text), parent)
    , m_look(std::move(look))
{
    // The bordered style uses the regular weight, the plain one medium. The font is set once here,
    // and the size hint measures with it.
    setFont(systemFont(m_look.fontSize, m_look.style == Style::bordered ? FontWeight::regular : FontWeight::medium));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Qt repaints the button as the pointer enters and leaves it; the paint asks underMouse().
    setAttribute(Qt::WA_Hover);
    trackKeyboardFocus(this);
    // Qualified because the bare name is the constructor's parameter; the button's own text has
    // been through productText(). It is empty for a symbol-only button.
    setAccessibleName(QPushButton::text());
}

void SecondaryButton::setTone(Tone tone)
{
    m_look.tone = tone;
    update();
}

void SecondaryButton::setSymbol(std::string symbol)
{
    m_look.symbol = std::move(symbol);
    updateGeometry();
    update();
}

void SecondaryButton::setSymbolOpacity(double opacity)
{
    m_symbolOpacity = opacity;
    update();
}

// Zero means there is no symbol, and both the size and the paint rely on that to leave out its
// area and the spacing.
double SecondaryButton::symbolSide() const
{
    if (m_look.symbol.empty())
        return 0;
    return m_look.symbolSize > 0 ? m_look.symbolSize : m_look.fontSize;
}

QSize SecondaryButton::bodySize() const
{
    const QFontMetrics metrics(font());
    const int textWidth = text().isEmpty() ? 0 : metrics.horizontalAdvance(text());
    // The symbol's area is 15% wider than it is high. A side of 13 gives 14.95, rounded up to 15
    // so that the hint is never too narrow.
    const int symbolWidth = static_cast<int>(std::ceil(symbolSide() * 1.15));
    // The spacing counts only between a symbol and a text; either one alone gets none.
    const int spacing = textWidth > 0 && symbolWidth > 0 ? symbolSpacing : 0;
    int width = textWidth + symbolWidth + spacing;
    int height = std::max(metrics.height(), symbolWidth);
    if (m_look.style == Style::bordered) {
        width += 2 * borderedPadding;
        // With a text 60 wide and 16 high the bordered body is 84 by 26: 24 of padding is added to
        // the width, and 16 + 8 stays below the least height. The same text in the plain style
        // takes 64 by 18.
        height = std::max(borderedHeight, height + 8);
    } else {
        width += 4;
        height += 2;
    }
    return { width, height };
}

QSize SecondaryButton::sizeHint() const
{
    return bodySize() + QSize(2 * focusRingMargin, 2 * focusRingMargin);
}

void SecondaryButton::paintBody(QPainter& painter, const QRectF& body, const Palette& colours) const
{
    if (m_look.style == Style::bordered) {
        QPainterPath shape;
        // Half a unit inwards puts the one-unit outline within the body instead of across its
        // edge.
        shape.addRoundedRect(body.adjusted(0.5, 0.5, -0.5, -0.5), borderedRadius, borderedRadius);
        QColor fill = colours.dark ? QColor(255, 255, 255, 30) : QColor(255, 255, 255);
        if (isDown())
            fill = colours.dark ? QColor(255, 255, 255, 50) : QColor(0, 0, 0, 20);
        painter.fillPath(shape, fill);
        painter.setPen(QPen(colours.dark ? QColor(255, 255, 255, 25) : QColor(0, 0, 0, 40), 1));
        painter.drawPath(shape);
    } else if (isDown() || underMouse()) {
        QPainterPath shape;
        shape.addRoundedRect(body, plainRadius, plainRadius);
        painter.fillPath(shape, withOpacity(colours.gray, isDown() ? 0.2 : 0.1));
    }
}

void SecondaryButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Palette colours = Palette::of(*this);
    const QRectF body = QRectF(rect()).adjusted(focusRingMargin, focusRingMargin, -focusRingMargin, -focusRingMargin);
    if (!isEnabled())
        painter.setOpacity(0.4);
    paintBody(painter, body, colours);

    const QColor colour = colours.tone(m_look.tone);
    const QFontMetrics metrics(font());
    const double side = symbolSide();
    const double textWidth = text().isEmpty() ? 0 : metrics.horizontalAdvance(text());
    const double spacing = textWidth > 0 && side > 0 ? symbolSpacing : 0;
    // Uses the unrounded symbol width, so the content can be slightly narrower than the hint;
    // centring splits the difference between both sides.
    double x = body.center().x() - (side * 1.15 + spacing + textWidth) / 2;
    if (side > 0) {
        const QRectF symbolArea(x, body.center().y() - side / 2, side * 1.15, side);
        painter.save();
        // Multiplied with the opacity already set, so on a disabled button a symbol at 0.5 is
        // drawn at 0.2. The save and restore around it keep the symbol's opacity from reaching the
        // text.
        painter.setOpacity(painter.opacity() * m_symbolOpacity);
        platform::drawSymbol(painter, m_look.symbol, symbolArea, colour);
        painter.restore();
        x += side * 1.15 + spacing;
    }
    if (textWidth > 0) {
        painter.setPen(colour);
        painter.drawText(
            QRectF(x, body.top(), textWidth + 1, body.height()), Qt::AlignVCenter | Qt::TextSingleLine, text());
    }
    // The focus ring is drawn at full opacity, whatever the content used.
    painter.setOpacity(1);
    if (showsFocusRing(*this))
        paintFocusRing(painter, body, m_look.style == Style::bordered ? borderedRadius : plainRadius, colours);
}

} // namespace tessivar
