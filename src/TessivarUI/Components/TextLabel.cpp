/*
 * Keeps a plain text label's colour in step with its tone and the current palette. Both text
 * setters end in setText, one of them by way of the wording table.
 */
#include "TessivarUI/Components/TextLabel.h"

#include "Platform/Desktop/Wording.h"

#include <QEvent>

namespace tessivar {

QString productText(std::string_view text)
{
    return QString::fromStdString(platform::reworded(text));
}

TextLabel::TextLabel(const QFont& font, Tone tone, QWidget* parent)
    : QLabel(parent)
    , m_tone(tone)
{
    setTextFormat(Qt::PlainText);
    setFont(font);
    applyTone();
}

TextLabel::TextLabel(std::string_view text, const QFont& font, Tone tone, QWidget* parent)
    : TextLabel(font, tone, parent)
{
    setProductText(text);
}

void TextLabel::setVerbatimText(std::string_view text)
{
    // The size is passed because a string_view need not end in a null.
    setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void TextLabel::setProductText(std::string_view text)
{
    setText(productText(text));
}

void TextLabel::setTone(Tone tone)
{
    m_tone = tone;
    applyTone();
}

void TextLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        applyTone();
}

void TextLabel::applyTone()
{
    const QColor colour = Palette::of(palette()).tone(m_tone);
    // setPalette itself raises a PaletteChange, which comes back here through changeEvent; this
    // comparison ends that loop once the colour is in place.
    if (palette().color(QPalette::WindowText) == colour)
        return;
    QPalette own = palette();
    own.setColor(QPalette::WindowText, colour);
    own.setColor(QPalette::Text, colour);
    setPalette(own);
}

} // namespace tessivar
