// One delivered dictation as the popover lists it among the recent
// transcripts of this run; kept in memory only.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "TessivarCore/State/Uuid.h"

namespace tessivar {

struct TranscriptItem {
    TranscriptItem(std::string text, std::optional<std::string> originalText, std::optional<std::string> personaId,
        std::chrono::system_clock::time_point timestamp, double duration);

    Uuid id;
    // What the user received: the persona's result, or the transcript itself.
    std::string text;
    // The transcript before it went to a persona; absent when it went to none.
    std::optional<std::string> originalText;
    std::optional<std::string> personaId;
    std::chrono::system_clock::time_point timestamp;
    double duration; // seconds

    bool wasProcessed() const { return originalText.has_value(); }

    // Words of text per minute, counting any recording of 6 s or less as
    // 0.1 minute; 0 unless the duration is greater than 0.
    int wordsPerMinute() const;
};

} // namespace tessivar
