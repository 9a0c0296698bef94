// An indeterminate circular progress indicator: an arc that turns once a
// second while the spinner is shown, in a tone.
#pragma once

#include <QVariantAnimation>
#include <QWidget>

#include "TessivarUI/Components/Palette.h"

namespace tessivar {

class Spinner : public QWidget {
    Q_OBJECT
public:
    // side: the diameter in points.
    explicit Spinner(double side, Tone tone = Tone::secondary, QWidget* parent = nullptr);

    bool isSpinning() const { return m_turn.state() == QAbstractAnimation::Running; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    double m_side;
    Tone m_tone;
    double m_angle = 0;
    QVariantAnimation m_turn;
};

} // namespace tessivar
