// The recogniser's support for streamed windows: one window decoded with the
// source's carried state, and the repeated tokens at its start removed.
#include <algorithm>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "Orvanta/Recognition/ASRConstants.h"
#include "Orvanta/Recognition/AsrManager.h"
#include "Orvanta/Recognition/TdtDecoderV3.h"
#include "Platform/Base/Log.h"

namespace orvanta {
namespace {

// The longest run of repeated tokens that is looked for at the start of a new window.
constexpr std::size_t streamingMaxOverlap = 12;
// How many of the last previous tokens are compared; older ones never count as repeats.
constexpr std::size_t searchedTail = 15;
// A single equal token is not taken as a repeat, except for the resetting token handled first.
constexpr std::size_t minimumRun = 2;

bool sameRun(const std::vector<int>& a, size_t aStart, const std::vector<int>& b, size_t bStart, size_t length)
{
    // Neither range is checked here; the caller must keep both runs inside their vectors.
    return std::equal(a.begin() + static_cast<std::ptrdiff_t>(aStart),
        a.begin() + static_cast<std::ptrdiff_t>(aStart + length), b.begin() + static_cast<std::ptrdiff_t>(bStart));
}

// Token ids spell out what was said: they are the user's words.
std::string spokenTokens(const std::vector<int>& tokens)
{
    return platform::privateText(fmt::format("{}", fmt::join(tokens, ", ")));
}

std::vector<int> slice(const std::vector<int>& tokens, size_t from, size_t length)
{
    return { tokens.begin() + static_cast<std::ptrdiff_t>(from),
        tokens.begin() + static_cast<std::ptrdiff_t>(from + length) };
}

} // namespace

AsrManager::StreamingChunk AsrManager::transcribeStreamingChunk(std::span<const float> samples, AudioSource source,
    const std::vector<int>& previousTokens, std::stop_token stopToken)
{
    auto state = decoderState(source);
    std::vector<float> padded(samples.begin(), samples.end());
    // Only short windows are padded. originalLength below keeps the real sample count, so the
    // zeros are not counted as audio.
    if (padded.size() < static_cast<size_t>(ASRConstants::passSamples))
        padded.resize(static_cast<size_t>(ASRConstants::passSamples), 0.0f);
    // endsTranscription stays false, so the encoder keeps its working memory for the next streamed
    // window.
    PassOptions options;
    options.originalLength = static_cast<std::int64_t>(samples.size());
    // The source's state changes only when the window succeeds.
    auto [hypothesis, length] = executeMLInferenceWithTimings(padded, options, state, stopToken);
    decoderState(source) = std::move(state);

    StreamingChunk chunk { hypothesis.ySequence, hypothesis.timestamps, hypothesis.tokenConfidences, length };
    if (previousTokens.empty() || hypothesis.ySequence.empty())
        return chunk;
    auto [deduped, removed] = removeDuplicateTokenSequence(previousTokens, hypothesis.ySequence, streamingMaxOverlap);
    if (removed > 0) {
        // Tokens are removed from the front only, so dropping as many timestamps and confidences
        // keeps the three lists aligned.
        const auto drop = [count = removed](auto& list) {
            list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(std::min(count, list.size())));
        };
        drop(chunk.timestamps);
        drop(chunk.confidences);
    }
    chunk.tokens = std::move(deduped);
    return chunk;
}

AsrManager::Deduplicated AsrManager::removeDuplicateTokenSequence(
    const std::vector<int>& previous, const std::vector<int>& current, std::size_t maxOverlap) const
{
    std::size_t removed = 0;
    std::vector<int> remaining = current;
    // Handled before the length checks, so even one repeated token of this kind goes. The searches
    // below then work on what remains, and their counts are added to this one.
    if (!previous.empty() && !current.empty() && previous.back() == current.front()
        && TdtDecoderV3::isResettingToken(current.front())) {
        remaining.erase(remaining.begin());
        removed = 1;
    }
    const auto maxSearch = std::min(remaining.size(), maxOverlap);
    if (previous.size() < minimumRun || maxSearch < minimumRun)
        return { remaining, removed };
    const auto tail = std::min(previous.size(), searchedTail);
    const auto longest = std::min(maxSearch, tail);

    // Longest first, so the whole repeat is cut and not just part of it. With previous 5, 8, 9 and
    // remaining 8, 9, 4, length 3 fails, length 2 matches, and 4 is left.
    for (auto length = longest; length >= minimumRun; --length) {
        if (sameRun(previous, previous.size() - length, remaining, 0, length)) {
            m_logger.debug(fmt::format("Found exact suffix-prefix overlap of length {}: [{}]", length,
                spokenTokens(slice(remaining, 0, length))));
            return { slice(remaining, length, remaining.size() - length), removed + length };
        }
    }
    // Used here as a limit on token positions: a run must start before it. Zero or a negative
    // setting turns the second search off.
    const auto boundary = static_cast<std::size_t>(std::max(0, m_config.tdtConfig.boundarySearchFrames));
    const auto searchStart = previous.size() - tail;
    // Looks for a run anywhere in the previous tail that recurs near the start of remaining. With
    // previous 1, 2, 3, 9 and remaining 6, 2, 3, 4, the run 2, 3 is found at right 1, given a
    // boundary of at least 2.
    for (auto length = longest; length >= minimumRun; --length) {
        for (auto left = searchStart; left + length <= previous.size(); ++left) {
            for (std::size_t right = 0; right < remaining.size() - length + 1 && right < boundary; ++right) {
                if (!sameRun(previous, left, remaining, right, length))
                    continue;
                m_logger.debug(
                    fmt::format("Found duplicate sequence length={} at currStart={}: [{}] (boundarySearch={})", length,
                        right, spokenTokens(slice(remaining, right, length)), boundary));
                // What stands before the run goes too: in that example cut is 3, so the 6 is
                // dropped with the repeat and only 4 is left.
                const auto cut = right + length;
                return { slice(remaining, cut, remaining.size() - cut), removed + cut };
            }
        }
    }
    return { remaining, removed };
}

} // namespace orvanta
