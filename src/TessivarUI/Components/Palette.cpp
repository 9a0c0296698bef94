/*
 * Works out a view's colours from one question, whether its palette's window colour is dark, and
 * builds the two application palettes that answer it either way. Views call Palette::of() while
 * painting and turn a Tone into a colour with tone(). The set is made afresh on each call, so no
 * cached copy can go stale.
 */
#include "TessivarUI/Components/Palette.h"

#include "TessivarUI/Drawing/BrandColor.h"

#include <QWidget>

namespace tessivar {
namespace {

bool isDark(const QPalette& palette)
{
    // A lightness of exactly 0.5 counts as light.
    return palette.color(QPalette::Window).lightnessF() < 0.5;
}

} // namespace

QColor withOpacity(QColor color, double opacity)
{
    // Multiplies and does not replace: a colour with alpha 170 at opacity 0.5 ends near 85, so a
    // translucent colour only gets fainter.
    color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return color;
}

QColor Palette::tone(Tone tone) const
{
    switch (tone) {
    case Tone::primary: return text;
    case Tone::secondary: return secondaryText;
    case Tone::tertiary: return tertiaryText;
    case Tone::brand: return brand;
    case Tone::green: return green;
    case Tone::orange: return orange;
    case Tone::red: return red;
    case Tone::gray: return gray;
    case Tone::white: return Qt::white;
    }
    // Reached only by a value outside the enum. As the switch has no default, a compiler can warn
    // when a new tone lacks its case.
    return text;
}

Palette Palette::of(const QPalette& palette)
{
    Palette colours;
    colours.dark = isDark(palette);
    // Text colours come from the appearance alone, never from the palette's
    // text role: a label that takes a tone writes its colour there.
    colours.text = colours.dark ? QColor(0xF2, 0xF2, 0xF4) : QColor(0x1D, 0x1D, 0x1F);
    // The weaker tones are the text colour made translucent, so they blend with what lies beneath,
    // and text must be set before them. The dark set takes slightly larger shares.
    colours.secondaryText = withOpacity(colours.text, colours.dark ? 0.55 : 0.5);
    colours.tertiaryText = withOpacity(colours.text, colours.dark ? 0.35 : 0.3);
    colours.separator = withOpacity(colours.text, colours.dark ? 0.16 : 0.1);
    colours.material = colours.dark ? QColor(255, 255, 255, 22) : QColor(255, 255, 255, 170);
    colours.gray = colours.dark ? QColor(0x98, 0x98, 0x9D) : QColor(0x8E, 0x8E, 0x93);
    colours.brand = colours.dark ? QColor(0x2E, 0x9A, 0xF0) : tessivarBlue();
    colours.green = colours.dark ? QColor(0x30, 0xD1, 0x58) : QColor(0x28, 0xA7, 0x45);
    colours.orange = colours.dark ? QColor(0xFF, 0x9F, 0x0A) : QColor(0xF0, 0x8A, 0x00);
    colours.red = colours.dark ? QColor(0xFF, 0x45, 0x3A) : QColor(0xE5, 0x35, 0x2B);
    // Opaque: at 1x a translucent two-pixel ring fades into a blue button.
    colours.focusRing = colours.brand;
    return colours;
}

// Reads the widget's own palette, so a widget given a dark one draws dark even inside a light
// window.
Palette Palette::of(const QWidget& widget)
{
    return of(widget.palette());
}

namespace {

QPalette applicationPalette(QColor window, QColor base, QColor text)
{
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::Button, window);
    for (auto role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        palette.setColor(role, text);
    palette.setColor(QPalette::Highlight, tessivarBlue());
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, base);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, withOpacity(text, 0.4));
    // This must follow the loop above: setColor() without a group writes the disabled group as
    // well and would undo the fainter text.
    for (auto role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        palette.setColor(QPalette::Disabled, role, withOpacity(text, 0.35));
    return palette;
}

} // namespace

// The window's lightness is about 0.93, so Palette::of() picks the light set. The text colour
// equals that set's, which keeps standard controls and the app's own views alike.
QPalette lightApplicationPalette()
{
    return applicationPalette(QColor(0xEC, 0xEC, 0xEE), QColor(0xFF, 0xFF, 0xFF), QColor(0x1D, 0x1D, 0x1F));
}

// The window's lightness is about 0.15, which selects the dark set, and the text again matches it.
// Here the base is darker than the window, where in the light palette it is lighter.
QPalette darkApplicationPalette()
{
    return applicationPalette(QColor(0x26, 0x26, 0x29), QColor(0x1E, 0x1E, 0x20), QColor(0xF2, 0xF2, 0xF4));
}

} // namespace tessivar
