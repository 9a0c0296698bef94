// A paragraph of plain text that wraps to the width it is given and, when it
// has a line limit, ends its last line with an ellipsis. Its height follows
// its width, so a layout gives it exactly the lines it shows.
#pragma once

#include <QWidget>

#include <string_view>

#include "TessivarUI/Components/Palette.h"

namespace tessivar {

class WrappedText : public QWidget {
    Q_OBJECT
public:
    WrappedText(const QFont& font, Tone tone, QWidget* parent = nullptr);

    // Shown as given: never markup, never reworded.
    void setText(std::string_view text);
    QString text() const { return m_text; }
    // 0: no limit.
    void setMaximumLines(int lines);
    int maximumLines() const { return m_maximumLines; }
    // The number of lines the text would take at the width, without a limit.
    int naturalLineCount(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // Layouts that ignore the height for a width (a scroll area's) still get
    // the right height: the hint follows the width the text was last given.
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Line {
        QString text;
        bool elided = false;
    };
    std::vector<Line> linesFor(int width) const;

    QString m_text;
    Tone m_tone;
    int m_maximumLines = 0;
    int m_laidOutWidth = 0;
};

} // namespace tessivar
