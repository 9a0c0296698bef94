// The wide start and stop button at the foot of the popover. Idle, it is a
// translucent material with a faint outline and "Start transcription";
// recording, a red gradient with a white "Stop transcription". It keeps the
// width of the idle label in both looks, and shrinks a little, with a spring,
// while it is held down.
#pragma once

#include <QAbstractButton>
#include <QPropertyAnimation>

namespace tessivar {

class ModernRecordingButton : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(double pressScale READ pressScale WRITE setPressScale)
public:
    explicit ModernRecordingButton(QWidget* parent = nullptr);

    void setRecording(bool recording);
    bool isRecording() const { return m_recording; }
    double pressScale() const { return m_pressScale; }
    void setPressScale(double scale);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void springTo(double scale);
    void paintBackground(QPainter& painter, const QRectF& body) const;
    void paintLabel(QPainter& painter, const QRectF& body) const;

    bool m_recording = false;
    double m_pressScale = 1.0;
    QPropertyAnimation m_spring;
};

} // namespace tessivar
