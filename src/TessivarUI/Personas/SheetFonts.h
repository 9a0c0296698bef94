// The named text styles that the app-rule and model views use, at the sizes
// of the shared typography: headline 13 bold, subheadline 12, caption 11 and
// caption2 10 points.
#pragma once

#include "TessivarUI/Components/Typography.h"

namespace tessivar {

inline QFont headlineFont()
{
    return systemFont(13, FontWeight::bold);
}

inline QFont subheadlineFont(FontWeight weight = FontWeight::regular)
{
    return systemFont(12, weight);
}

inline QFont captionFont(FontWeight weight = FontWeight::regular)
{
    return systemFont(11, weight);
}

inline QFont caption2Font(FontWeight weight = FontWeight::regular)
{
    return systemFont(10, weight);
}

} // namespace tessivar
