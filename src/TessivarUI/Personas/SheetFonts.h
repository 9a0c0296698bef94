// The named text styles of the shared typography as the app-rule and model
// views use them: at a weight, and caption2 (10 points), which the shared
// styles do not name.
#pragma once

#include "TessivarUI/Components/Typography.h"

namespace tessivar {

inline QFont styledFont(TextStyle style, FontWeight weight)
{
    QFont font = textStyleFont(style);
    font.setWeight(systemFont(font.pixelSize(), weight).weight());
    return font;
}

inline QFont headlineFont()
{
    return textStyleFont(TextStyle::headline);
}

inline QFont subheadlineFont(FontWeight weight = FontWeight::regular)
{
    return styledFont(TextStyle::subheadline, weight);
}

inline QFont captionFont(FontWeight weight = FontWeight::regular)
{
    return styledFont(TextStyle::caption, weight);
}

inline QFont caption2Font(FontWeight weight = FontWeight::regular)
{
    return systemFont(10, weight);
}

} // namespace tessivar
