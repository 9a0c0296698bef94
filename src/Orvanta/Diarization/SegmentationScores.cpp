/*
 * Picks one array out of a model's prediction, checks its rank, element type and size, and only
 * then builds the object that reads it. The constructor is private, so from is the way in and row
 * can rely on those checks. Dense output is read in place, while other layouts are first copied
 * into packed form, which lets row use one index formula for both.
 */
#include "Orvanta/Diarization/SegmentationScores.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "Orvanta/Diarization/OfflineDiarizationError.h"

namespace orvanta {
namespace {

// The two known names are tried in order. After them the first listed feature that yields an array
// wins, and features that yield none are passed over.
std::optional<std::pair<std::string, platform::MultiArray>> chooseOutput(const platform::FeatureProvider& prediction)
{
    for (const char* name : { "segments", "log_probs" })
        if (auto array = prediction.array(name))
            return std::pair { std::string(name), *array };
    for (const auto& name : prediction.featureNames())
        if (auto array = prediction.array(name))
            return std::pair { name, *array };
    return std::nullopt;
}

std::string quotedNames(const std::vector<std::string>& names)
{
    std::vector<std::string> quoted;
    quoted.reserve(names.size());
    for (const auto& name : names)
        quoted.push_back(fmt::format("\"{}\"", name));
    return fmt::format("[{}]", fmt::join(quoted, ", "));
}

} // namespace

SegmentationScores SegmentationScores::from(const platform::FeatureProvider& prediction)
{
    const auto output = chooseOutput(prediction);
    if (!output)
        throw OfflineDiarizationError::processingFailed(
            "Segmentation model missing expected multiarray output. Available: "
            + quotedNames(prediction.featureNames()));
    const auto& [name, array] = *output;
    const auto& shape = array.shape();
    if (shape.size() != 2 && shape.size() != 3)
        throw OfflineDiarizationError::processingFailed(
            fmt::format("Unexpected segmentation output shape [{}]", fmt::join(shape, ", ")));
    if (array.dataType() != platform::ArrayDataType::float32)
        throw OfflineDiarizationError::processingFailed(
            fmt::format("Segmentation output {} holds {} values, not 32-bit floats", name,
                platform::dataTypeName(array.dataType())));
    // Frames and classes are counted from the end of the shape, so both ranks share the code. A
    // shape of [500, 7] is read as 1 window of 500 frames with 7 classes.
    const auto windows = shape.size() == 3 ? shape[0] : 1;
    const auto frames = shape[shape.size() - 2];
    const auto classes = shape[shape.size() - 1];
    if (windows < 1 || frames < 1 || classes < 1)
        throw OfflineDiarizationError::processingFailed(
            fmt::format("Segmentation output {} of shape [{}] holds no scores", name, fmt::join(shape, ", ")));
    return SegmentationScores(array, windows, frames, classes);
}

SegmentationScores::SegmentationScores(
    const platform::MultiArray& array, std::int64_t windows, std::int64_t frames, std::int64_t classes)
    : m_array(array)
    , m_windows(windows)
    , m_frames(frames)
    , m_classes(classes)
{
    // The formula in row expects values without gaps, so strided output is packed into m_dense
    // first.
    if (m_array.isContiguous()) {
        m_data = m_array.pointer<float>();
    } else {
        m_dense = m_array.toFloats();
        m_data = m_dense.data();
    }
}

std::span<const float> SegmentationScores::row(std::int64_t window, std::int64_t frame) const
{
    // With 500 frames and 7 classes, window 1, frame 2 starts at (500 + 2) × 7 = 3514. The indices
    // are not checked here, so callers stay below windows() and frames(). The span points into
    // storage held by this object and must not outlive it.
    return { m_data + (window * m_frames + frame) * m_classes, static_cast<std::size_t>(m_classes) };
}

} // namespace orvanta
