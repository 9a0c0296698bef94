/*
 * Creates a transcript item under a fresh random identifier and rates its speaking speed from the
 * delivered text, not from the original.
 */
#include "TessivarCore/State/TranscriptItem.h"

#include "TessivarCore/State/WordCount.h"

namespace tessivar {
namespace {

constexpr double shortestRatedMinutes = 0.1;

} // namespace

TranscriptItem::TranscriptItem(std::string delivered, std::optional<std::string> original,
    std::optional<std::string> persona, std::chrono::system_clock::time_point madeAt, double seconds)
    : id(Uuid::random())
    , text(std::move(delivered))
    , originalText(std::move(original))
    , personaId(std::move(persona))
    , timestamp(madeAt)
    , duration(seconds)
{
}

int TranscriptItem::wordsPerMinute() const
{
    // Written so that a duration that is not a number also gives 0.
    if (!(duration > 0))
        return 0;
    const double minutes = duration / 60.0;
    // The lower bound keeps very short recordings from giving inflated rates: 10 words in 3 s give
    // 10 / 0.1 = 100, not 200.
    const double divisor = minutes <= shortestRatedMinutes ? shortestRatedMinutes : minutes;
    // The cast drops the fraction: 100 words in 90 s give 66.
    return static_cast<int>(static_cast<double>(countSpaceSeparatedWords(text)) / divisor);
}

} // namespace tessivar
