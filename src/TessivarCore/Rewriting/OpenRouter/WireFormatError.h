// The failure to read a JSON document of the OpenRouter protocol (or of the
// chat protocol of the on-device model server): the text was not JSON, or a
// member was missing, null where it may not be, or of the wrong type. One bad
// element fails the whole document.
#pragma once

#include <string>

#include "Platform/Base/KindedError.h"

namespace tessivar {

enum class WireFormatErrorKind { notJson, missingMember, wrongType };

class WireFormatError : public platform::KindedError<WireFormatErrorKind> {
public:
    WireFormatError(Kind kind, const std::string& member);
};

} // namespace tessivar
