// Words as the speaking-rate and history figures count them: the non-empty
// pieces of a text split at the space character only (tabs and line breaks
// do not separate words).
#pragma once

#include <cstdint>
#include <string_view>

namespace tessivar {

inline std::int64_t countSpaceSeparatedWords(std::string_view text)
{
    std::int64_t words = 0;
    bool inWord = false;
    for (char character : text) {
        if (character == ' ') {
            inWord = false;
        } else if (!inWord) {
            inWord = true;
            ++words;
        }
    }
    return words;
}

} // namespace tessivar
