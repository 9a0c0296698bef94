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
// The notification page's hint tells of a prompt that this desktop never shows:
// here notifications appear once a notification service answers on the session bus.
constexpr std::array<Rewording, 10> table { {
    { "\U0001F446 Look for a notification banner at the top of your screen",
        "Waiting for your desktop's notification service", false },
    { "Click \"Options\" then \"Allow\" to enable notifications",
        "If none is running, start one, or turn notifications on in your desktop's settings", false },
    { "~/Library/Application Support", "~/.local/share", false },
    { "Apple's on-device models", "a model server on this computer", false },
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

// Where a sentence begins, a replacement that starts in lower case is capitalised.
bool atSentenceStart(std::string_view written)
{
    return written.empty() || written.ends_with(". ") || written.ends_with('\n');
}

void appendReplacement(std::string& result, std::string_view replacement)
{
    const bool capitalise
        = atSentenceStart(result) && !replacement.empty() && std::islower(static_cast<unsigned char>(replacement[0]));
    result.append(replacement);
    if (capitalise)
        result[result.size() - replacement.size()]
            = static_cast<char>(std::toupper(static_cast<unsigned char>(replacement[0])));
}

} // namespace

std::string reworded(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (size_t position = 0; position < text.size();) {
        if (const Rewording* rewording = rewordingAt(text, position)) {
            appendReplacement(result, rewording->to);
            position += rewording->from.size();
        } else {
            result.push_back(text[position++]);
        }
    }
    return result;
}

} // namespace platform
