// The rewriter of the product: the personas engine, given each dictation's
// own persona.
#pragma once

#include <memory>

#include "Tessivar/PersonaRewriter.h"

namespace tessivar {

std::unique_ptr<PersonaRewriter> makePersonaRewriter();

} // namespace tessivar
