// The error of loading a compiled model or running a prediction: what went
// wrong, with a sentence that names the bundle or the feature.
#pragma once

#include <stdexcept>
#include <string>

namespace platform {

class ModelError : public std::runtime_error {
public:
    enum class Kind {
        invalidManifest, // coremldata.bin is missing, unreadable or not ours
        unknownAdapter, // the manifest names an adapter this build lacks
        graphLoadFailed, // ONNX Runtime refused the graph file
        signatureMismatch, // the graph's inputs or outputs are not what the adapter serves
        missingFeature, // a prediction lacks an input, or its type or shape is wrong
        predictionFailed, // ONNX Runtime failed while running the graph
        cancelled,
    };

    ModelError(Kind kind, const std::string& description)
        : std::runtime_error(description)
        , m_kind(kind)
    {
    }

    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

} // namespace platform
