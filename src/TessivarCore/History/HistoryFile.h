// The text of one history file: a front-matter header between two "---"
// lines, then the raw and the processed text under their own headings.
// Values stand as they are, so an ordinary record's file reads as plain
// Markdown. Two things are made safe without changing ordinary files: a line
// break in a header value becomes a space, and a text line that starts with
// "## " (the form of a heading) is written with one more backslash before
// it, which reading takes away again. Reading takes a heading only where the
// writer puts one, at the start of a line, so every text reads back as written
// (less its outer white space).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "TessivarCore/History/TranscriptionRecord.h"

namespace tessivar {

std::string renderHistoryFile(const TranscriptionRecord& record);

// Nothing when text is not a history file: not UTF-8, no header, or without
// a valid "id", "timestamp" (RFC 3339, no fraction) or "duration".
std::optional<TranscriptionRecord> parseHistoryFile(std::string_view text);

// The shortest text that reads back to the same double, in the C locale,
// with ".0" on whole numbers and an exponent only for very small or large
// values: 12.5, 3.0, 1e-05.
std::string shortestDecimal(double value);

} // namespace tessivar
