// The input level while a recording runs: a bar over a faint track, green,
// then orange above half and red above four fifths. A new level slides in
// linearly over 50 ms. The level is drawn as given, 0 to 1.
#pragma once

#include <QVariantAnimation>
#include <QWidget>

#include "TessivarUI/Components/Palette.h"

namespace tessivar {

// The bar's colour for a level: the comparisons are strict.
Tone levelTone(float level);

class AudioLevelIndicator : public QWidget {
    Q_OBJECT
public:
    explicit AudioLevelIndicator(QWidget* parent = nullptr);

    void setLevel(float level);
    float level() const { return m_level; }

    QSize sizeHint() const override { return { 60, 20 }; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    float m_level = 0;
    double m_shown = 0;
    QVariantAnimation m_slide;
};

} // namespace tessivar
