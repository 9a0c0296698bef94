// An on/off switch: a capsule track with a round knob that slides to the
// trailing end when on, the track in the brand blue then. It takes the
// keyboard focus, shows a focus ring, flips with Space or a click, and is
// named for screen readers by its caller (the row's label, say).
#pragma once

#include <QAbstractButton>
#include <QVariantAnimation>

namespace tessivar {

class Switch : public QAbstractButton {
    Q_OBJECT
public:
    explicit Switch(QWidget* parent = nullptr);

    // Shows the value without a slide and without emitting toggled: the
    // model's value arriving, not the user's change.
    void showValue(bool on);
    // Where the knob is drawn, 0 (off) to 1 (on).
    double knobPosition() const { return m_position; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void checkStateSet() override;
    void nextCheckState() override;
    bool hitButton(const QPoint& position) const override;

private:
    QVariantAnimation m_slide;
    double m_position = 0;
};

} // namespace tessivar
