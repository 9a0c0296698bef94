/*
 * Paints a list row in layers: the selection background, then the mark, the two lines of text and
 * last the focus ring. Measurements flow from left to right, each piece of text returning the x
 * where it ended so that the next can start there. The height reported to the view comes from the
 * same fonts and insets as the painting, so a change to one must be made in the other. What to
 * draw is read straight from the list model by row number, not through the index's data.
 */
#include "TessivarUI/Personas/ModelRowDelegate.h"

#include "Platform/Desktop/SystemSymbols.h"
#include "TessivarUI/Components/ButtonPainting.h"
#include "TessivarUI/Components/Palette.h"
#include "TessivarUI/Personas/ModelListModel.h"
#include "TessivarUI/Personas/SheetFonts.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>

namespace tessivar {
namespace {

constexpr int verticalInset = 8;
constexpr int horizontalInset = 10;
constexpr int partSpacing = 12;
constexpr double markSize = 18;
constexpr int lineSpacing = 2;
constexpr double cornerRadius = 6;
constexpr int itemSpacing = 6; // between the name and its badge
constexpr int detailSpacing = 8; // between the parts of the second line
constexpr std::string_view separator = "\u2022";

QFont nameFont()
{
    // Shared by rowHeight and paintTexts, so that the measured and the painted name line agree.
    return subheadlineFont(FontWeight::medium);
}

// Draws text from the left of area on its baseline row and returns where it ended.
double drawRun(QPainter& painter, const QString& text, const QFont& font, const QColor& colour, QPointF origin,
    double maximumWidth)
{
    const QFontMetricsF metrics(font);
    // Callers pass the room left on the line, which can fall below zero in a narrow list; the
    // clamp turns that into no room.
    const QString shown = metrics.elidedText(text, Qt::ElideRight, std::max(0.0, maximumWidth));
    painter.setFont(font);
    painter.setPen(colour);
    // drawText takes the baseline, whereas origin is the top of the line, hence the added ascent.
    painter.drawText(QPointF(origin.x(), origin.y() + metrics.ascent()), shown);
    return origin.x() + metrics.horizontalAdvance(shown);
}

void drawFreeBadge(QPainter& painter, QPointF origin, double lineHeight, const Palette& colours)
{
    const QFont font = caption2Font(FontWeight::medium);
    const QFontMetricsF metrics(font);
    const QString text = QStringLiteral("Free");
    // Leaves 5 pixels free on each side of the word and 2 above and below.
    const QSizeF size(metrics.horizontalAdvance(text) + 10, metrics.height() + 4);
    const QRectF capsule(origin.x(), origin.y() + (lineHeight - size.height()) / 2, size.width(), size.height());
    QPainterPath shape;
    // A radius of half the height makes the two ends full half circles.
    shape.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    painter.fillPath(shape, withOpacity(colours.green, 0.15));
    painter.setFont(font);
    painter.setPen(colours.green);
    painter.drawText(capsule, Qt::AlignCenter, text);
}

} // namespace

// The models are kept by reference and must outlive the delegate. Rows are looked up in them
// directly, so the view has to show this same model, with no sorting or filtering proxy between
// them.
ModelRowDelegate::ModelRowDelegate(const ModelListModel& models, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_models(models)
{
}

int ModelRowDelegate::rowHeight()
{
    const int lines = QFontMetrics(nameFont()).height() + lineSpacing + QFontMetrics(captionFont()).height();
    // Text lines of 32 pixels together give 32 + 2 * 8 + 1 = 49. The mark sets the height only if
    // the text is lower than 18.
    return std::max(lines, static_cast<int>(markSize)) + 2 * verticalInset + rowSpacing;
}

QSize ModelRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // The height is the same for every row, so the index is not needed.
    return { option.rect.width(), rowHeight() };
}

void ModelRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Null when the option names no widget or one that is not an item view; the colours then come
    // from the option's palette and no focus ring is drawn.
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    const Palette colours = view ? Palette::of(*view) : Palette::of(option.palette);
    const int row = index.row();
    const bool selected = m_models.isSelected(row);
    // The sides keep room for the focus ring, and the bottom gives up the 1 pixel that separates
    // rows.
    const QRectF body = QRectF(option.rect).adjusted(focusRingMargin, 0, -focusRingMargin, -rowSpacing);
    // The view uses one painter for many rows, so pen, font and hints changed here must be undone
    // by the restore at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (selected) {
        QPainterPath shape;
        shape.addRoundedRect(body, cornerRadius, cornerRadius);
        painter->fillPath(shape, withOpacity(colours.brand, 0.1));
    }
    const QRectF mark(body.left() + horizontalInset, body.center().y() - markSize / 2, markSize, markSize);
    platform::drawSymbol(*painter, selected ? "checkmark.circle.fill" : "circle", mark,
        selected ? colours.brand : colours.secondaryText);
    // Text starts 10 + 18 + 12 = 40 pixels from the body's left edge, clear of the mark.
    const QRectF texts
        = body.adjusted(horizontalInset + markSize + partSpacing, verticalInset, -horizontalInset, -verticalInset);
    paintTexts(*painter, texts, row, colours);
    const bool current = view && view->hasFocus() && view->currentIndex() == index;
    if (current && (option.state & QStyle::State_HasFocus))
        paintFocusRing(*painter, body.adjusted(2, 2, -2, -2), cornerRadius, colours);
    painter->restore();
}

void ModelRowDelegate::paintTexts(QPainter& painter, const QRectF& area, int row, const Palette& colours) const
{
    const OpenRouterModel& model = m_models.modelAt(row);
    const QFont name = nameFont();
    const double nameHeight = QFontMetricsF(name).height();
    // Room for the badge is taken from the name's width beforehand, so a long name is elided
    // instead of pushing the badge out of the row.
    const double badgeRoom = model.isFree() ? 48 : 0;
    const double nameEnd = drawRun(
        painter, QString::fromStdString(model.name), name, colours.text, area.topLeft(), area.width() - badgeRoom);
    // Placed after the text as drawn, so the badge follows a short name closely.
    if (model.isFree())
        drawFreeBadge(painter, { nameEnd + itemSpacing, area.top() }, nameHeight, colours);

    const QFont caption = captionFont();
    const QFont plain = systemFont(13);
    const double detailTop = area.top() + nameHeight + lineSpacing;
    const double captionHeight = QFontMetricsF(caption).height();
    // Centres the separator's larger font on the caption line: heights of 16 and 14 move it up by
    // 1.
    const double separatorTop = detailTop + (captionHeight - QFontMetricsF(plain).height()) / 2;
    const auto separatorAt = [&](double x) {
        return drawRun(painter, QString::fromUtf8(separator.data()), plain, colours.secondaryText, { x, separatorTop },
                   area.right() - x)
            + detailSpacing;
    };
    double x = drawRun(painter, QString::fromStdString(model.providerName()), caption, colours.secondaryText,
                   { area.left(), detailTop }, area.width())
        + detailSpacing;
    x = separatorAt(x);
    x = drawRun(painter, QString::fromStdString(model.contextLengthFormatted()), caption, colours.secondaryText,
            { x, detailTop }, area.right() - x)
        + detailSpacing;
    // Returning before the next separator is drawn keeps the line from ending in a bullet with
    // nothing after it.
    const auto price = model.isFree() ? std::nullopt : model.pricePerMillionTokens();
    if (!price)
        return;
    x = separatorAt(x);
    drawRun(painter, QString::fromStdString(*price), caption, colours.orange, { x, detailTop }, area.right() - x);
}

} // namespace tessivar
