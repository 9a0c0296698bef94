// Reads an audio file of any rate and channel count as 16 kHz mono floats,
// for the recogniser's file entry point.
#pragma once

#include <filesystem>
#include <vector>

namespace orvanta {

// Throws platform::FileError when the file cannot be read or decoded.
std::vector<float> readAudioFileSamples(const std::filesystem::path& file);

}  // namespace orvanta
