// The page layout that every onboarding card shares: a centred column with
// 24 points between its parts inside the default padding, the large symbol
// at its head, the brand-font title and the explanation of at most 400
// points.
#pragma once

#include <string_view>

#include "TessivarUI/Components/Palette.h"

class QVBoxLayout;
class QWidget;

namespace tessivar {

class SymbolLabel;
class TextLabel;

inline constexpr int cardSpacing = 24;
inline constexpr int cardPadding = 16;
inline constexpr int cardVerticalPadding = 4;
inline constexpr int explanationWidth = 400;

// The column of the card, centred vertically in the page.
QVBoxLayout* cardColumn(QWidget* card);
// Adds the widget centred horizontally.
void addCentred(QVBoxLayout* column, QWidget* widget);
SymbolLabel* cardSymbol(std::string_view symbol, double size, Tone tone);
TextLabel* cardTitle(std::string_view text, double size);
// Gives a wrapped paragraph the width of its one line, at most maximumWidth.
void fitParagraph(TextLabel* paragraph, int maximumWidth);
// A centred paragraph in a named text style, at most 400 points wide.
TextLabel* cardExplanation(std::string_view text, Tone tone = Tone::secondary);

} // namespace tessivar
