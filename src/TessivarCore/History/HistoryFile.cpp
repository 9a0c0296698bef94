/*
 * Renders a transcription record as Markdown with a header and two headed sections, and parses
 * such text back into a record. Both directions share the fence and heading constants and
 * looksLikeEscapedHeading, so a change to the format must be made in the writing and the reading
 * half together. Reading cuts the text into line views, collects the header into a map of views
 * and then scans the body once for each section. Those views borrow the caller's text, and the
 * strings of the finished record are copies.
 */
#include "TessivarCore/History/HistoryFile.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>

#include "Platform/Base/UnicodeText.h"

namespace tessivar {
namespace {

constexpr std::string_view headerFence = "---";
constexpr std::string_view rawHeading = "## Original Transcription";
constexpr std::string_view processedHeading = "## Processed Text";
constexpr std::string_view headingStart = "## ";

// ---- Writing ---------------------------------------------------------------

std::string singleLine(std::string_view value)
{
    // Only values that go into the header pass through here. Header reading works line by line, so
    // a value such as "x", a break and "---" would otherwise close the header early. "a\r\nb"
    // becomes "a b", since the '\r' is skipped and the '\n' turns into the space.
    std::string line;
    line.reserve(value.size());
    for (size_t index = 0; index < value.size(); ++index) {
        const char character = value[index];
        if (character == '\r' && index + 1 < value.size() && value[index + 1] == '\n')
            continue; // a CRLF pair is one break
        const bool isBreak = character == '\n' || character == '\r' || character == '\v' || character == '\f';
        line += isBreak ? ' ' : character;
    }
    return line;
}

// True for "## ..." and for "\## ...", "\\## ...": the lines that take or
// lose one backslash.
bool looksLikeEscapedHeading(std::string_view line)
{
    // Counting any number of backslashes keeps the escape reversible. If only "## " were escaped,
    // a text line that already read "\## " would lose its own backslash on reading.
    size_t backslashes = 0;
    while (backslashes < line.size() && line[backslashes] == '\\')
        ++backslashes;
    return line.substr(backslashes).starts_with(headingStart);
}

std::string escapedText(std::string_view text)
{
    // Adds one backslash to each line that could be taken for a heading or for an escaped one: "##
    // Plan" becomes "\## Plan", and "\## Plan" becomes "\\## Plan". sectionText takes exactly one
    // away again.
    std::string escaped;
    escaped.reserve(text.size());
    size_t start = 0;
    // The test is <= so that the empty line after a final '\n' gets its turn too. When no break is
    // left, end is text.size() and start moves one past it, which ends the loop.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(start, end - start);
        if (looksLikeEscapedHeading(line))
            escaped += '\\';
        escaped += line;
        // The last line gets no break, so the result has as many lines as the text.
        if (end < text.size())
            escaped += '\n';
        start = end + 1;
    }
    return escaped;
}

void appendHeaderLine(std::string& text, std::string_view key, std::string_view value)
{
    text += key;
    text += ": ";
    text += value;
    text += '\n';
}

// ---- Reading ---------------------------------------------------------------

std::string_view trimmed(std::string_view text, std::string_view characters)
{
    // Gives a view into the given text, and an empty one when it holds nothing but the listed
    // characters.
    const size_t first = text.find_first_not_of(characters);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(characters) - first + 1);
}

std::string_view trimSpacesAndTabs(std::string_view text)
{
    return trimmed(text, " \t");
}

std::vector<std::string_view> splitLines(std::string_view text)
{
    // The lines are views without their '\n', valid as long as the text is. There is at least one:
    // "" gives one empty line, and "a\n" gives "a" and an empty line.
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

using Header = std::map<std::string_view, std::string_view, std::less<>>;

// Reads the header lines; returns the index of the first body line, or
// nothing when there is no header closed by a fence line.
std::optional<size_t> readHeader(const std::vector<std::string_view>& lines, Header& header)
{
    // Lines before the first fence are passed over, whatever they hold.
    size_t index = 0;
    while (index < lines.size() && trimSpacesAndTabs(lines[index]) != headerFence)
        ++index;
    // The increment steps past the opening fence. When none was found, index is already at the
    // end, the loop does not run and the result is nothing.
    for (++index; index < lines.size(); ++index) {
        const std::string_view line = trimSpacesAndTabs(lines[index]);
        if (line == headerFence)
            return index + 1;
        // Only the first colon divides key and value, so the colons in a time such as 10:15:00
        // stay in the value. A line without a colon is ignored, and of two lines with the same key
        // the later one counts.
        const size_t colon = line.find(':');
        if (colon != std::string_view::npos)
            header[trimSpacesAndTabs(line.substr(0, colon))] = trimSpacesAndTabs(line.substr(colon + 1));
    }
    return std::nullopt;
}

// A heading stands at the start of its line, as the writer puts it; trailing
// spaces and tabs are allowed. An indented "## " line is text, which the
// writer leaves as it is.
bool isHeadingLine(std::string_view line, std::string_view heading)
{
    return line.starts_with(heading) && trimSpacesAndTabs(line.substr(heading.size())).empty();
}

// The text under heading: its lines up to the next heading line, with one
// backslash taken from escaped heading lines, trimmed of outer white space.
std::string sectionText(const std::vector<std::string_view>& lines, size_t bodyStart, std::string_view heading)
{
    // A missing heading gives an empty text, not a failure: index then stands at the end and the
    // second loop has nothing to read.
    size_t index = bodyStart;
    while (index < lines.size() && !isHeadingLine(lines[index], heading))
        ++index;
    std::string text;
    // Any line that starts with "## " ends the section, not only the two known headings. That is
    // why the writer must escape such lines within the text.
    for (++index; index < lines.size() && !lines[index].starts_with(headingStart); ++index) {
        const std::string_view line = lines[index];
        text += line.starts_with('\\') && looksLikeEscapedHeading(line) ? line.substr(1) : line;
        text += '\n';
    }
    // The trim removes the blank lines that the writer sets around each text, and with them any
    // white space at the outer ends of the text itself.
    return std::string(trimmed(text, " \t\n\r\v\f"));
}

std::optional<std::string> optionalValue(const Header& header, std::string_view key)
{
    if (auto found = header.find(key); found != header.end())
        return std::string(found->second);
    return std::nullopt;
}

std::optional<double> parseDouble(std::string_view text)
{
    // from_chars takes no notice of the locale, and it reads "inf" and "nan", the words
    // shortestDecimal writes for such values.
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must fill the whole text: "12.5s" and an empty value are both refused.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

std::string shortestDecimal(double value)
{
    // These values have no exponent to look at, so they leave before the digits are examined.
    if (!std::isfinite(value))
        return std::isnan(value) ? "nan" : (value > 0 ? "inf" : "-inf");
    char buffer[64];
    // The decimal exponent of the shortest digits decides the notation.
    auto [scientificEnd, scientificError]
        = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string scientific(buffer, scientificError == std::errc() ? scientificEnd : buffer);
    // For 12.5 the scientific form is "1.25e+01", so the exponent is 1 and the fixed form "12.5"
    // is used. For 0.00001 it is "1e-05", and -5 is below -4, so that form is returned as it is.
    const int exponent = std::atoi(scientific.c_str() + scientific.find('e') + 1);
    if (value != 0 && (exponent < -4 || exponent >= 16))
        return scientific;
    auto [fixedEnd, fixedError] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    std::string text(buffer, fixedError == std::errc() ? fixedEnd : buffer);
    // Whole numbers come out of to_chars without a point: 3 gives "3" and becomes "3.0".
    if (text.find('.') == std::string::npos)
        text += ".0";
    return text;
}

std::string renderHistoryFile(const TranscriptionRecord& record)
{
    std::string text;
    text.reserve(256 + record.rawText.size() + record.processedText.size());
    text += "---\n";
    appendHeaderLine(text, "id", record.id.toString());
    appendHeaderLine(text, "timestamp", formatInternetDateTime(record.timestamp));
    appendHeaderLine(text, "duration", shortestDecimal(record.duration));
    // An absent optional value gets no line at all, which keeps it apart from an empty one:
    // reading gives nothing for the first and an empty string for the second.
    if (record.personaId)
        appendHeaderLine(text, "persona", singleLine(*record.personaId));
    if (record.personaName)
        appendHeaderLine(text, "persona_name", singleLine(*record.personaName));
    if (record.appBundleId)
        appendHeaderLine(text, "app_bundle_id", singleLine(*record.appBundleId));
    if (record.appName)
        appendHeaderLine(text, "app_name", singleLine(*record.appName));
    // The next two lines are for people and other tools. parseHistoryFile does not read them back.
    appendHeaderLine(text, "word_count", std::to_string(record.wordCount()));
    appendHeaderLine(text, "was_processed", record.wasProcessed() ? "true" : "false");
    text += "---\n\n";
    text += rawHeading;
    text += "\n\n";
    text += escapedText(record.rawText);
    text += "\n\n";
    text += processedHeading;
    text += "\n\n";
    text += escapedText(record.processedText);
    return text;
}

std::optional<TranscriptionRecord> parseHistoryFile(std::string_view text)
{
    if (!platform::isValidUtf8(text))
        return std::nullopt;
    const auto lines = splitLines(text);
    Header header;
    const auto bodyStart = readHeader(lines, header);
    if (!bodyStart)
        return std::nullopt;
    // The contains test comes first because operator[] on a map would add an empty entry for a
    // missing key.
    const auto id = header.contains("id") ? Uuid::fromString(header["id"]) : std::nullopt;
    const auto timestamp = header.contains("timestamp") ? parseInternetDateTime(header["timestamp"]) : std::nullopt;
    const auto duration = header.contains("duration") ? parseDouble(header["duration"]) : std::nullopt;
    // These three values are required, and a missing one counts the same as one that does not
    // parse. The optional fields and the sections cannot make the parse fail.
    if (!id || !timestamp || !duration)
        return std::nullopt;
    TranscriptionRecord record;
    record.id = *id;
    record.timestamp = *timestamp;
    record.duration = *duration;
    record.rawText = sectionText(lines, *bodyStart, rawHeading);
    record.processedText = sectionText(lines, *bodyStart, processedHeading);
    record.personaId = optionalValue(header, "persona");
    record.personaName = optionalValue(header, "persona_name");
    record.appBundleId = optionalValue(header, "app_bundle_id");
    record.appName = optionalValue(header, "app_name");
    return record;
}

} // namespace tessivar
