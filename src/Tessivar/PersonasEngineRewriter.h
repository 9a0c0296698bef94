// The rewriter of the product: the personas engine, handed each dictation's
// own persona. The engine tells the user of a fallback itself.
#pragma once

#include <memory>

#include "Tessivar/PersonaRewriter.h"
#include "TessivarCore/Rewriting/PersonasEngine.h"

namespace tessivar {

class PersonasEngineRewriter final : public PersonaRewriter {
public:
    explicit PersonasEngineRewriter(AppState& appState);

    QCoro::Task<std::string> rewrite(std::string text, Persona persona) override;

    PersonasEngine& engine() { return m_engine; }

private:
    PersonasEngine m_engine;
};

} // namespace tessivar
