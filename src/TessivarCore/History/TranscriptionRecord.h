// One entry of the dictation history: what was said, what was delivered,
// through which persona and into which application. Stored as one Markdown
// file per record (HistoryFile).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "TessivarCore/State/InternetDateTime.h"
#include "TessivarCore/State/Uuid.h"

namespace tessivar {

struct TranscriptionRecord {
    Uuid id;
    TimePoint timestamp;
    double duration = 0; // seconds, as the engine reported it
    std::string rawText;
    std::string processedText; // what was delivered
    std::optional<std::string> personaId;
    std::optional<std::string> personaName;
    std::optional<std::string> appBundleId;
    std::optional<std::string> appName;

    // Words of processedText, split at spaces only.
    std::int64_t wordCount() const;
    // A persona was chosen and it changed the text.
    bool wasProcessed() const;

    // "2025-01-15_14-30-05_3f2a9c1b.md": local time, then the first eight
    // characters of the id in lower case.
    std::string fileName() const;
    // "Today at 2:05 PM", "Yesterday at 9:30 AM", "Jan 5 at 9:30 AM".
    std::string formattedTimestamp(TimePoint now) const;
    // "12s" below a minute (rounded), "2m 5s" from there on (truncated).
    std::string formattedDuration() const;
};

} // namespace tessivar
