// The adapters this build knows, by the names that manifests use.
#include <map>

#include "Platform/Inference/ModelAdapter.h"
#include "Platform/Inference/PlainAdapter.h"

namespace platform {

const AdapterFactory* findAdapter(const std::string& name)
{
    static const std::map<std::string, AdapterFactory> adapters = {
        { "plain", &PlainAdapter::make },
    };
    auto found = adapters.find(name);
    return found == adapters.end() ? nullptr : &found->second;
}

} // namespace platform
