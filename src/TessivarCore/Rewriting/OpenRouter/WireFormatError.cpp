/*
 * Builds the message of a wire error from its kind and the member concerned, and hands both kind
 * and message to the base class.
 */
#include "TessivarCore/Rewriting/OpenRouter/WireFormatError.h"

namespace tessivar {
namespace {

std::string describe(WireFormatError::Kind kind, const std::string& member)
{
    switch (kind) {
    // No member is named here, since the text failed before any member could be read.
    case WireFormatError::Kind::notJson: return "The data couldn't be read because it isn't in the correct format.";
    case WireFormatError::Kind::missingMember:
        return "The data couldn't be read because it is missing: \"" + member + "\".";
    case WireFormatError::Kind::wrongType:
        return "The data couldn't be read because \"" + member + "\" has the wrong type.";
    }
    // Reached only by a value outside the three enumerators.
    return {};
}

} // namespace

WireFormatError::WireFormatError(Kind kind, const std::string& member)
    : KindedError(kind, describe(kind, member))
{
}

} // namespace tessivar
