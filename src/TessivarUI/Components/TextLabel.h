// A line or paragraph of text in one of the palette's tones. The text is
// always plain: transcripts, names and error texts are shown as they are,
// never read as markup. Texts pass the desktop's wording table on the way in.
#pragma once

#include <QLabel>

#include <string_view>

#include "TessivarUI/Components/Palette.h"

namespace tessivar {

class TextLabel : public QLabel {
    Q_OBJECT
public:
    TextLabel(const QFont& font, Tone tone, QWidget* parent = nullptr);
    TextLabel(std::string_view text, const QFont& font, Tone tone, QWidget* parent = nullptr);

    // Shown as given; use for data (transcripts, names, error texts).
    void setVerbatimText(std::string_view text);
    // Shown through the wording table; use for the product's fixed texts.
    void setProductText(std::string_view text);

    void setTone(Tone tone);
    Tone tone() const { return m_tone; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyTone();

    Tone m_tone;
};

// The product's fixed text for the screen, through the wording table.
QString productText(std::string_view text);

} // namespace tessivar
