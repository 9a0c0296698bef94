/*
 * Moves each transcript and its persona into the engine it owns and returns that engine's task
 * directly.
 */
#include "Tessivar/PersonasEngineRewriter.h"

namespace tessivar {

PersonasEngineRewriter::PersonasEngineRewriter(AppState& appState)
    : m_engine(appState)
{
}

QCoro::Task<std::string> PersonasEngineRewriter::rewrite(std::string text, Persona persona)
{
    return m_engine.processTranscription(std::move(text), std::move(persona));
}

} // namespace tessivar
