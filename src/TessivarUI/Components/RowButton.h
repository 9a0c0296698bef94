// A button whose label is a whole row of other views: an application to pick,
// a persona to choose. The row is drawn on a tone at an opacity in a rounded
// rectangle; its views take no clicks of their own, so the whole padded area
// presses the button. It takes the keyboard focus, shows a focus ring and
// presses with Space and Return; its caller names it for screen readers.
#pragma once

#include <QAbstractButton>

#include "TessivarUI/Components/Card.h"

class QHBoxLayout;

namespace tessivar {

class RowButton : public QAbstractButton {
    Q_OBJECT
public:
    // padding: points between the edge and the row's views on every side.
    RowButton(Card::Look look, int padding, QWidget* parent = nullptr);

    // The row's views go here; call passThroughClicks() once they are in.
    QHBoxLayout* row() const { return m_row; }
    // Lets clicks on the row's views reach the button.
    void passThroughClicks();
    void setLook(Card::Look look);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Card::Look m_look;
    QHBoxLayout* m_row;
};

} // namespace tessivar
