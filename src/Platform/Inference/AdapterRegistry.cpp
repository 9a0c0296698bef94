// The adapters this build knows, by the names that manifests use.
#include <map>

#include "Platform/Inference/KokoroAdapter.h"
#include "Platform/Inference/ModelAdapter.h"
#include "Platform/Inference/ParakeetDecoderAdapter.h"
#include "Platform/Inference/ParakeetEncoderAdapter.h"
#include "Platform/Inference/ParakeetJointAdapter.h"
#include "Platform/Inference/ParakeetPreprocessorAdapter.h"
#include "Platform/Inference/PlainAdapter.h"

namespace platform {

// Returns nullptr for a name that is not in the table; CompiledModel::load turns that into an
// unknownAdapter error.
const AdapterFactory* findAdapter(const std::string& name)
{
    // Built once, on the first call, and never changed afterwards, so the returned pointer stays
    // valid and threads may look up names at the same time.
    static const std::map<std::string, AdapterFactory> adapters = {
        { "plain", &PlainAdapter::make },
        { "kokoro", &KokoroAdapter::make },
        { "parakeet-preprocessor", &ParakeetPreprocessorAdapter::make },
        { "parakeet-encoder", &ParakeetEncoderAdapter::make },
        { "parakeet-decoder", &ParakeetDecoderAdapter::make },
        { "parakeet-joint", &ParakeetJointAdapter::make },
    };
    auto found = adapters.find(name);
    return found == adapters.end() ? nullptr : &found->second;
}

} // namespace platform
