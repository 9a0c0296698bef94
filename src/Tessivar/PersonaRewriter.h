// Rewrites one transcript with one persona's instruction. The delivery
// pipeline hands each dictation's own persona to it, so a rewrite never needs
// the user's stored selection. The answer is the rewritten text, or the
// transcript unchanged when the rewrite could not be made; telling the user of
// such a fallback is the rewriter's part.
#pragma once

#ifndef Q_MOC_RUN
#include <QCoroTask>
#endif

#include <string>

#include "TessivarCore/State/Persona.h"

namespace tessivar {

class PersonaRewriter {
public:
    virtual ~PersonaRewriter() = default;
    virtual QCoro::Task<std::string> rewrite(std::string text, Persona persona) = 0;
};

} // namespace tessivar
