// History files: any bytes are read without harm, a record read back from its
// own file is the same record, and texts and names written into a file read
// back as they were given (less outer white space, names on one line).
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "Platform/Base/UnicodeText.h"
#include "TessivarCore/History/HistoryFile.h"

namespace {

using tessivar::TranscriptionRecord;

std::string trimmed(std::string_view text, std::string_view characters)
{
    const size_t first = text.find_first_not_of(characters);
    if (first == std::string_view::npos)
        return {};
    return std::string(text.substr(first, text.find_last_not_of(characters) - first + 1));
}

// A header value as the file keeps it: line breaks become spaces, the value
// is trimmed of spaces and tabs.
std::string headerForm(std::string_view value)
{
    std::string line;
    for (size_t index = 0; index < value.size(); ++index) {
        if (value[index] == '\r' && index + 1 < value.size() && value[index + 1] == '\n')
            continue;
        const bool isBreak
            = value[index] == '\n' || value[index] == '\r' || value[index] == '\v' || value[index] == '\f';
        line += isBreak ? ' ' : value[index];
    }
    return trimmed(line, " \t");
}

bool sameDuration(double first, double second)
{
    return first == second || (std::isnan(first) && std::isnan(second));
}

std::optional<std::string> optionalHeaderForm(const std::optional<std::string>& value)
{
    return value ? std::optional(headerForm(*value)) : std::nullopt;
}

// written is record after a write and a read: the same but for header values
// in their one-line form.
bool sameRecord(const TranscriptionRecord& record, const TranscriptionRecord& written)
{
    return record.id == written.id && record.timestamp == written.timestamp
        && sameDuration(record.duration, written.duration) && record.rawText == written.rawText
        && record.processedText == written.processedText && optionalHeaderForm(record.personaId) == written.personaId
        && optionalHeaderForm(record.personaName) == written.personaName
        && optionalHeaderForm(record.appBundleId) == written.appBundleId
        && optionalHeaderForm(record.appName) == written.appName;
}

void checkStoredFile(std::string_view text)
{
    const auto record = tessivar::parseHistoryFile(text);
    if (!record)
        return;
    const auto again = tessivar::parseHistoryFile(tessivar::renderHistoryFile(*record));
    FUZZ_CHECK(again && sameRecord(*record, *again));
}

// The input as the pieces of a new record, split at NUL bytes: raw text,
// processed text, persona name.
void checkNewRecord(std::string_view input)
{
    std::string_view pieces[3];
    for (auto& piece : pieces) {
        const size_t end = input.find('\0');
        piece = input.substr(0, end);
        input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
    }
    TranscriptionRecord record;
    record.id = *tessivar::Uuid::fromString("3f2a9c1b-5d6e-4f70-8a9b-0c1d2e3f4a5b");
    record.duration = 1.5;
    record.rawText = pieces[0];
    record.processedText = pieces[1];
    record.personaId = "persona";
    record.personaName = pieces[2];
    const auto read = tessivar::parseHistoryFile(tessivar::renderHistoryFile(record));
    const bool readable = platform::isValidUtf8(record.rawText) && platform::isValidUtf8(record.processedText)
        && platform::isValidUtf8(*record.personaName);
    FUZZ_CHECK(read.has_value() == readable);
    if (!read)
        return;
    constexpr std::string_view outerSpace = " \t\n\r\v\f";
    FUZZ_CHECK(read->rawText == trimmed(record.rawText, outerSpace));
    FUZZ_CHECK(read->processedText == trimmed(record.processedText, outerSpace));
    FUZZ_CHECK(read->personaName == headerForm(*record.personaName));
    FUZZ_CHECK(read->personaId == "persona");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    checkStoredFile(input);
    checkNewRecord(input);
    return 0;
}
