// The generation of the Parakeet models: v3 (multilingual, 8192 tokens) or
// v2 (English, 1024 tokens).
#pragma once

namespace orvanta {

enum class AsrModelVersion { v2, v3 };

} // namespace orvanta
