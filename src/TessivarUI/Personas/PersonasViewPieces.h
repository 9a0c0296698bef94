// The small pieces the Personas tab's sections are made of: the text sizes of
// the form, a symbol beside a line of text, a link that opens a web page, and
// the padding of a section's content within its form row.
#pragma once

#include <QWidget>

#include <functional>
#include <string>
#include <string_view>

#include "TessivarUI/Components/Palette.h"

namespace tessivar {

class SecondaryButton;
class SymbolLabel;
class TextLabel;

inline constexpr double captionSize = 11;
inline constexpr double caption2Size = 10;
inline constexpr double subheadlineSize = 12;
inline constexpr double headlineSize = 13;
inline constexpr double bodySize = 13;
// Between the items of a section's column.
inline constexpr int sectionSpacing = 12;

// Gives the content the vertical margins of a form row.
void padAsFormRow(QWidget* content);

// A symbol, then a line of text, both in the caption size unless given.
class SymbolText : public QWidget {
    Q_OBJECT
public:
    SymbolText(std::string_view symbol, Tone symbolTone, std::string_view text, Tone textTone,
        double size = captionSize, QWidget* parent = nullptr);

    void setSymbol(std::string_view symbol, Tone tone);
    // The product's own text, through the wording table.
    void setProductText(std::string_view text);
    // Data, shown as it is (an error's own words).
    void setVerbatimText(std::string_view text);
    TextLabel* label() const { return m_text; }

private:
    SymbolLabel* m_symbol;
    TextLabel* m_text;
};

// A plain text button in the brand blue that opens url through open.
SecondaryButton* makeLinkButton(
    std::string_view text, std::string url, std::function<void(const std::string&)> open, QWidget* parent = nullptr);

} // namespace tessivar
