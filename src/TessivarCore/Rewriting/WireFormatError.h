// The failure to read a JSON document of the OpenRouter protocol (or of the
// chat protocol of the on-device model server): the text was not JSON, or a
// member was missing, null where it may not be, or of the wrong type. One bad
// element fails the whole document.
#pragma once

#include <stdexcept>
#include <string>

namespace tessivar {

class WireFormatError : public std::runtime_error {
public:
    enum class Kind { notJson, missingMember, wrongType };

    WireFormatError(Kind kind, const std::string& member);

    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

} // namespace tessivar
