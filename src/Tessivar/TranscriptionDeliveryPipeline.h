// What happens to each finished dictation: the persona is chosen (the front
// application's rule, else the user's selection), the text is rewritten with
// it while a watchdog tells the user of a slow rewrite, and the result is put
// at the head of the recent transcripts, written to the history (a save that
// fails is told to the user, and the text stays in the recent list), pasted
// when the user allows it and confirmed by a sound.
//
// Each dictation is rewritten with its own persona, handed to the rewriter;
// the user's stored selection is only read. Rewrites of dictations that follow
// each other may run at once, but deliveries happen one at a time, in the order
// the dictations were spoken. A paste waits until the keyboard is back with the
// application the dictation is for; one that cannot reach it is not made, and
// the user is told. Main thread only.
#pragma once

#ifndef Q_MOC_RUN
#include "Tessivar/PersonaRewriter.h"
#include "TessivarCore/History/TranscriptionHistoryStore.h"
#include "TessivarCore/Services/Clock.h"
#include "TessivarCore/Services/DetectedApp.h"
#include "TessivarCore/Services/NotificationManager.h"
#include "TessivarCore/Services/PermissionManager.h"
#include "TessivarCore/Services/SoundManager.h"
#include "TessivarCore/State/AppState.h"

#include <QCoroTask>
#endif

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tessivar {

class TranscriptionDeliveryPipeline {
public:
    static constexpr std::chrono::seconds processingDelayNotice { 5 };

    struct Services {
        AppState& appState;
        PermissionManager& permissions;
        PersonaRewriter& rewriter;
        TranscriptionHistoryStore& history;
        SoundManager& sounds;
        NotificationManager& notifications;
        Clock& clock;
        std::function<std::optional<DetectedApp>()> frontApplication;
        std::function<QCoro::Task<void>(std::string text)> paste;
        // Waits until a paste would reach the application the dictation is for
        // (the popover, say, has given the keyboard back); false when it will not.
        // None: a paste goes wherever the keyboard is.
        std::function<QCoro::Task<bool>()> awaitPasteTarget;
        std::function<TimePoint()> now = std::chrono::system_clock::now;
    };

    explicit TranscriptionDeliveryPipeline(Services services);
    ~TranscriptionDeliveryPipeline();
    TranscriptionDeliveryPipeline(const TranscriptionDeliveryPipeline&) = delete;
    TranscriptionDeliveryPipeline& operator=(const TranscriptionDeliveryPipeline&) = delete;

    // Takes one finished dictation and returns at once.
    void deliver(std::string text, double durationSeconds);
    // From now on each dictation taken is kept in the recent list and the
    // history as it was heard, without a rewrite, a paste or a sound: the
    // program is ending, and neither the network nor the user's windows are
    // waited for.
    void keepOnlyFromNow() { m_keepingOnly = true; }

    // Whether every dictation taken so far has been delivered.
    bool isIdle() const { return m_queue.empty(); }
    // Called each time the last waiting dictation has been delivered.
    std::function<void()> onIdle;

private:
    struct Delivery {
        std::string text;
        double duration = 0;
        std::optional<DetectedApp> application;
        std::optional<Persona> persona;
        std::optional<std::string> finalText; // set once the rewrite, if any, is done
        bool typed = true; // pasted and confirmed by a sound, as the settings allow
    };

    std::optional<Persona> choosePersona(const std::optional<DetectedApp>& application) const;
    QCoro::Task<void> rewrite(std::shared_ptr<Delivery> delivery);
    QCoro::Task<void> deliverInOrder();
    QCoro::Task<void> finish(std::shared_ptr<Delivery> delivery);
    TranscriptionRecord recordOf(const Delivery& delivery) const;
    QCoro::Task<void> pasteIfAllowed(std::string text);
    void tellNotPasted();

    Services m_services;
    std::deque<std::shared_ptr<Delivery>> m_queue; // in the order spoken
    bool m_delivering = false;
    bool m_keepingOnly = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace tessivar
