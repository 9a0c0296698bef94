// A linear bar of progress towards a total, in the brand blue on a faint
// track; a new value slides there over a short ease-in-out.
#pragma once

#include <QVariantAnimation>
#include <QWidget>

namespace tessivar {

class ProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit ProgressBar(double total, QWidget* parent = nullptr);

    void setValue(double value);
    double value() const { return m_value; }
    double total() const { return m_total; }
    // The fraction drawn at the moment, between 0 and 1.
    double shownFraction() const { return m_shown; }

    QSize sizeHint() const override { return { 200, 6 }; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_total;
    double m_value = 0;
    double m_shown = 0;
    QVariantAnimation m_slide;
};

} // namespace tessivar
