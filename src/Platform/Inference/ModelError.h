// The error of loading a compiled model or running a prediction: what went
// wrong, with a sentence that names the bundle or the feature.
#pragma once

#include "Platform/Base/KindedError.h"

namespace platform {

enum class ModelErrorKind {
    invalidManifest, // coremldata.bin is missing, unreadable or not ours
    unknownAdapter, // the manifest names an adapter this build lacks
    graphLoadFailed, // ONNX Runtime refused the graph file
    signatureMismatch, // the graph's inputs or outputs are not what the adapter serves
    missingFeature, // a prediction lacks an input, or its type or shape is wrong
    predictionFailed, // ONNX Runtime failed while running the graph
    cancelled,
};

class ModelError : public KindedError<ModelErrorKind> {
public:
    using KindedError::KindedError;
};

} // namespace platform
