/*
 * Fills a list widget with one row per settings tab and paints the rows through a delegate of its
 * own. The constructor stores each tab's number in its item; the painter reads it back to find the
 * symbol. A change of the current row, by click, key or select(), goes out as tabChosen. Row
 * numbers double as tab values, so the rows must keep the order of allSettingsTabs.
 */
#include "TessivarUI/Settings/SettingsSidebar.h"

#include "Platform/Desktop/SystemSymbols.h"
#include "TessivarUI/Components/Palette.h"
#include "TessivarUI/Components/TextLabel.h"
#include "TessivarUI/Components/Typography.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>

namespace tessivar {
namespace {

constexpr int rowHeight = 30;
constexpr int rowInset = 10;
constexpr double symbolSide = 15;
constexpr int tabRole = Qt::UserRole + 1;

// Draws a row as the sidebars of the desktop's own settings programs do.
class SidebarRowPainter final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return { 160, rowHeight }; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const Palette colours = Palette::of(option.palette);
        const bool chosen = option.state & QStyle::State_Selected;
        // A 200 by 30 row leaves a body of 180 by 26, so the highlight stands clear of the
        // sidebar's edges and of its neighbours.
        const QRectF body = QRectF(option.rect).adjusted(rowInset, 2, -rowInset, -2);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (chosen) {
            QPainterPath shape;
            shape.addRoundedRect(body, 6, 6);
            painter->fillPath(shape, colours.brand);
        }
        const QColor ink = chosen ? QColor(Qt::white) : colours.text;
        const QColor symbolInk = chosen ? QColor(Qt::white) : colours.brand;
        const auto tab = static_cast<SettingsTab>(index.data(tabRole).toInt());
        const QRectF symbolArea(body.left() + 8, body.center().y() - symbolSide / 2, symbolSide, symbolSide);
        platform::drawSymbol(*painter, symbolName(tab), symbolArea, symbolInk);
        painter->setPen(ink);
        painter->setFont(systemFont(13, chosen ? FontWeight::medium : FontWeight::regular));
        // The title starts 31 in from the body's left edge: 8 of margin, 15 of symbol and 8 of
        // gap.
        painter->drawText(body.adjusted(8 + symbolSide + 8, 0, -4, 0), Qt::AlignVCenter | Qt::TextSingleLine,
            index.data(Qt::DisplayRole).toString());
        // An inset of 1.5 centres the 1 wide line on half pixels, which keeps it sharp and within
        // the blue fill.
        if (option.state & QStyle::State_HasFocus && chosen) {
            painter->setPen(QPen(withOpacity(Qt::white, 0.6), 1));
            painter->drawRoundedRect(body.adjusted(1.5, 1.5, -1.5, -1.5), 5, 5);
        }
        painter->restore();
    }
};

} // namespace

SettingsSidebar::SettingsSidebar(QWidget* parent)
    : QListWidget(parent)
{
    setItemDelegate(new SidebarRowPainter(this));
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMinimumWidth(minimumWidth);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    setAccessibleName(productText("Settings"));
    // Without this the viewport would paint its own base colour over whatever ground the sidebar
    // is placed on.
    viewport()->setAutoFillBackground(false);
    setSpacing(1);
    for (const SettingsTab tab : allSettingsTabs) {
        auto* item = new QListWidgetItem(productText(title(tab)), this);
        item->setData(tabRole, static_cast<int>(tab));
        item->setToolTip(item->text());
    }
    // The row is -1 when nothing is current; cast to std::size_t it would index far past the
    // array.
    connect(this, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            emit tabChosen(allSettingsTabs[static_cast<std::size_t>(row)]);
    });
}

void SettingsSidebar::select(SettingsTab tab)
{
    setCurrentRow(static_cast<int>(tab));
}

SettingsTab SettingsSidebar::selected() const
{
    // With no current row, -1 is raised to 0 and the answer is General.
    return allSettingsTabs[static_cast<std::size_t>(std::max(0, currentRow()))];
}

QRect SettingsSidebar::rowRect(SettingsTab tab) const
{
    return visualItemRect(item(static_cast<int>(tab)));
}

QSize SettingsSidebar::sizeHint() const
{
    return { idealWidth, QListWidget::sizeHint().height() };
}

} // namespace tessivar
