// Draws one row of the model browser's list: the selection mark, the model's
// name with a green "Free" badge when it is free, and under it the provider,
// the context length and, for a paid model with a readable price, the price
// in orange; the chosen model's row on a faint accent. Rows are painted, not
// built of widgets, so only what is on screen costs anything.
#pragma once

#include <QStyledItemDelegate>

namespace tessivar {

class ModelListModel;
struct Palette;

class ModelRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int rowSpacing = 1;

    explicit ModelRowDelegate(const ModelListModel& models, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static int rowHeight();

private:
    void paintTexts(QPainter& painter, const QRectF& area, int row, const Palette& colours) const;

    const ModelListModel& m_models;
};

} // namespace tessivar
