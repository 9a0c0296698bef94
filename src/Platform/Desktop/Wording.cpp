#include "Platform/Desktop/Wording.h"

#include <array>
#include <cctype>

namespace platform {
namespace {

struct Rewording {
    std::string_view from;
    std::string_view to;
    // Words are replaced only where they stand alone, so "Machine" keeps its "Mac".
    bool wholeWord;
};

// Longer texts first, so that "macOS" is not taken for "Mac" followed by "OS".
constexpr std::array<Rewording, 7> table { {
    { "~/Library/Application Support", "~/.local/share", false },
    { "Apple Intelligence", "the on-device model", true },
    { "macOS", "Linux", true },
    { "Mac", "computer", true },
    { "Option", "Alt", true },
    { "\u2325", "Alt", false },
    { "\u2318", "Ctrl", false },
} };

bool isWordCharacter(char character)
{
    return std::isalnum(static_cast<unsigned char>(character)) || character == '_';
}

bool standsAlone(std::string_view text, size_t position, size_t length)
{
    const bool startsWord = position == 0 || !isWordCharacter(text[position - 1]);
    const size_t end = position + length;
    return startsWord && (end == text.size() || !isWordCharacter(text[end]));
}

const Rewording* rewordingAt(std::string_view text, size_t position)
{
    for (const Rewording& rewording : table) {
        if (text.substr(position, rewording.from.size()) == rewording.from
            && (!rewording.wholeWord || standsAlone(text, position, rewording.from.size())))
            return &rewording;
    }
    return nullptr;
}

} // namespace

std::string reworded(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (size_t position = 0; position < text.size();) {
        if (const Rewording* rewording = rewordingAt(text, position)) {
            result.append(rewording->to);
            position += rewording->from.size();
        } else {
            result.push_back(text[position++]);
        }
    }
    return result;
}

} // namespace platform
