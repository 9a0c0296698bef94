/*
 * Wraps plain text to a width and draws it line by line. Measuring and painting both go through
 * linesFor with the same line spacing, so the height reported for a width matches what is drawn
 * there. Nothing is cached but the last width given, so a changed text, font or limit takes effect
 * at the next call.
 */
#include "TessivarUI/Components/WrappedText.h"

#include <QPainter>
#include <QResizeEvent>
#include <QTextLayout>

#include <vector>

namespace tessivar {
namespace {

// The widths the text breaks into at a width, without a line limit.
std::vector<std::pair<int, int>> breaks(const QString& text, const QFont& font, int width)
{
    std::vector<std::pair<int, int>> ranges;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before the line's length is known, and the next createLine
        // continues where this line ends. A width below 1 is raised to 1.
        line.setLineWidth(std::max(1, width));
        ranges.emplace_back(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return ranges;
}

} // namespace

WrappedText::WrappedText(const QFont& font, Tone tone, QWidget* parent)
    : QWidget(parent)
    , m_tone(tone)
{
    setFont(font);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void WrappedText::setText(std::string_view text)
{
    m_text = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    setAccessibleName(m_text);
    updateGeometry();
    update();
}

void WrappedText::setMaximumLines(int lines)
{
    m_maximumLines = lines;
    updateGeometry();
    update();
}

int WrappedText::naturalLineCount(int width) const
{
    int count = 0;
    // A blank paragraph counts as one line, as it does in linesFor.
    for (const QString& paragraph : m_text.split(QLatin1Char('\n')))
        count += std::max<int>(1, static_cast<int>(breaks(paragraph, font(), width).size()));
    return count;
}

// Splits the text at newlines, wraps each paragraph by itself and stops at the line limit. With a
// limit of 2 and the paragraphs "a", "b" and "c", it stores "a", then joins the remainder into "b
// c" for the second line and returns.
std::vector<WrappedText::Line> WrappedText::linesFor(int width) const
{
    std::vector<Line> lines;
    const QFontMetrics metrics(font());
    const QStringList paragraphs = m_text.split(QLatin1Char('\n'));
    for (qsizetype index = 0; index < paragraphs.size(); ++index) {
        const QString& paragraph = paragraphs[index];
        auto ranges = breaks(paragraph, font(), width);
        // Keeps an empty line for a blank paragraph, and for an empty text, which splits into one
        // empty paragraph.
        if (ranges.empty())
            ranges.emplace_back(0, 0);
        for (const auto& [start, length] : ranges) {
            if (m_maximumLines > 0 && static_cast<int>(lines.size()) == m_maximumLines - 1) {
                // The last line allowed takes the rest of the text and ends in an ellipsis.
                QString rest = paragraph.mid(start);
                for (qsizetype later = index + 1; later < paragraphs.size(); ++later)
                    rest += QLatin1Char(' ') + paragraphs[later];
                // True when this paragraph goes on past the current line or further paragraphs
                // follow; otherwise the line is kept whole.
                const bool more = rest.size() > length || index + 1 < paragraphs.size();
                lines.push_back({ more ? metrics.elidedText(rest, Qt::ElideRight, width) : rest, more });
                return lines;
            }
            lines.push_back({ paragraph.mid(start, length), false });
        }
    }
    return lines;
}

int WrappedText::heightForWidth(int width) const
{
    const QFontMetrics metrics(font());
    return static_cast<int>(linesFor(width).size()) * metrics.lineSpacing();
}

QSize WrappedText::sizeHint() const
{
    constexpr int unplacedWidth = 240;
    // Until the first resize there is no real width to measure against, so a provisional one is
    // used.
    const int width = m_laidOutWidth > 0 ? m_laidOutWidth : unplacedWidth;
    return { width, heightForWidth(width) };
}

void WrappedText::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int previous = m_laidOutWidth;
    m_laidOutWidth = width();
    // A new layout pass is requested only when the new width changes the height, or on the first
    // resize, where the hint was based on the provisional width. Asking on each resize would cause
    // needless passes.
    if (previous == 0 || heightForWidth(previous) != heightForWidth(m_laidOutWidth))
        updateGeometry();
}

QSize WrappedText::minimumSizeHint() const
{
    return { 40, QFontMetrics(font()).lineSpacing() };
}

void WrappedText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(Palette::of(*this).tone(m_tone));
    const QFontMetrics metrics(font());
    int y = 0;
    for (const Line& line : linesFor(width())) {
        painter.drawText(QRect(0, y, width(), metrics.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter, line.text);
        y += metrics.lineSpacing();
    }
}

} // namespace tessivar
