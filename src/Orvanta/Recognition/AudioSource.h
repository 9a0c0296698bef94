// Where audio comes from; the recogniser keeps one decoder state for each.
#pragma once

namespace orvanta {

enum class AudioSource { microphone, system };

} // namespace orvanta
