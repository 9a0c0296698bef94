// The one entry point of AI rewriting: applies a dictation's persona to its
// finished transcript, through OpenRouter or the on-device model server as the
// provider setting says, and always hands a text back: the cleaned rewrite, or
// the transcript unchanged when no rewrite applies or the rewrite fails. A
// failure is told to the user by the "Persona not applied" notification and,
// with sound feedback on, the error sound.
//
// Main thread. The providers' network work runs elsewhere and is only awaited,
// so the event loop keeps running meanwhile; calls may overlap and each one
// uses the persona and settings it started with.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#ifndef Q_MOC_RUN
#include <QCoroTask>
#endif

#include "TessivarCore/Published.h"
#include "TessivarCore/Rewriting/PersonasError.h"
#include "TessivarCore/State/Persona.h"

namespace tessivar {

class AIProviderProtocol;
class AppState;
class NotificationManager;
class SoundManager;

class PersonasEngine {
public:
    struct Dependencies {
        NotificationManager* notifications = nullptr;
        SoundManager* sounds = nullptr;
        std::shared_ptr<AIProviderProtocol> openRouter;
        std::shared_ptr<AIProviderProtocol> onDevice;

        // The shared notifications and sounds, OpenRouter with the shared
        // keychain, and the model server of this machine.
        static Dependencies real();
    };

    explicit PersonasEngine(AppState& appState, Dependencies dependencies = Dependencies::real());
    ~PersonasEngine();
    PersonasEngine(const PersonasEngine&) = delete;
    PersonasEngine& operator=(const PersonasEngine&) = delete;

    // Rewrites text with the persona's instruction. The persona is the
    // dictation's own, chosen when it ended (its application's rule or the
    // selection of that moment); nothing, or a persona without an instruction,
    // means no rewrite. The provider, the OpenRouter model and the sound
    // setting are read from the application state once, at the start. The
    // stored selectedPersonaId is neither read nor written. Never throws.
    QCoro::Task<std::string> processTranscription(std::string text, std::optional<Persona> persona);

    // Trims white space at both ends and one pair of wrapping quotation marks
    // ("", “”, '', ‘’), then trims again.
    static std::string cleanPersonaResponse(std::string_view response);

    // True while a rewrite runs; the reason of the last fallback, cleared when
    // a rewrite starts.
    Published<bool> isProcessing { false };
    Published<std::optional<PersonasError>> lastError;

private:
    struct Settings {
        std::optional<std::string> providerId;
        std::optional<std::string> modelId;
        bool soundFeedback = true;
    };

    // What sets one provider apart in the rewrite: its names in the log, the
    // model it is asked for, and what the user is told when it fails.
    struct Route;

    // The two providers' ways into rewrite().
    QCoro::Task<std::string> processWithAppleIntelligence(std::string text, std::string instruction, Settings settings);
    QCoro::Task<std::string> processWithOpenRouter(std::string text, std::string instruction, Settings settings);
    // Asks the route's provider whether it can answer, then for the rewrite;
    // every failure falls back to the text.
    QCoro::Task<std::string> rewrite(Route route, std::string text, std::string instruction, bool soundFeedback);
    void fallBack(PersonasError error, bool soundFeedback, std::string body);

    AppState& m_appState;
    Dependencies m_dependencies;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace tessivar
