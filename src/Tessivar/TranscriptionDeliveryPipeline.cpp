#include "Tessivar/TranscriptionDeliveryPipeline.h"

#include <QCoroFuture>

#include <algorithm>
#include <cstdio>

#include "Platform/Base/Log.h"
#include "TessivarCore/CoreLog.h"

namespace tessivar {
namespace {

constexpr auto noPersona = "none";
constexpr std::string_view historyProblemTitle = "Dictation not saved";
constexpr std::string_view historyProblemIdentifier = "history-save-failed";
constexpr auto notPastedNotice = "paste-not-reached";

void print(const std::string& line)
{
    coreLog("TessivarAppDelegate", "[TessivarAppDelegate] " + line);
}

std::string oneDecimal(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

std::optional<Persona> personaWithId(const AppState& state, const std::string& id)
{
    const auto& personas = state.allPersonas.get();
    const auto found = std::find_if(personas.begin(), personas.end(), [&](const Persona& p) { return p.id == id; });
    if (found == personas.end())
        return std::nullopt;
    return *found;
}

} // namespace

TranscriptionDeliveryPipeline::TranscriptionDeliveryPipeline(Services services)
    : m_services(std::move(services))
{
}

TranscriptionDeliveryPipeline::~TranscriptionDeliveryPipeline()
{
    *m_alive = false;
}

void TranscriptionDeliveryPipeline::deliver(std::string text, double durationSeconds)
{
    print(
        "Transcription complete: " + platform::privateText(text) + " (duration: " + oneDecimal(durationSeconds) + "s)");
    auto delivery = std::make_shared<Delivery>();
    delivery->text = std::move(text);
    delivery->duration = durationSeconds;
    delivery->application = m_services.frontApplication ? m_services.frontApplication() : std::nullopt;
    delivery->typed = !m_keepingOnly;
    if (delivery->typed)
        delivery->persona = choosePersona(delivery->application);
    else
        print("The program is ending: the dictation is kept in the history, not typed");
    m_queue.push_back(delivery);
    if (delivery->persona) {
        rewrite(delivery);
    } else {
        delivery->finalText = delivery->text;
        deliverInOrder();
    }
}

std::optional<Persona> TranscriptionDeliveryPipeline::choosePersona(const std::optional<DetectedApp>& application) const
{
    const AppState& state = m_services.appState;
    if (!state.personasEnabled.get())
        return std::nullopt;
    const std::optional<std::string> selected = state.selectedPersonaId.get();
    std::optional<std::string> chosen;
    if (state.useSmartAppDetection.get() && application) {
        chosen = state.getPersonaForApp(application->bundleId);
        if (chosen)
            print("Using app-specific persona for " + application->name + ": " + *chosen);
    }
    if (!chosen) {
        print("Using default persona: " + selected.value_or(noPersona));
        chosen = selected;
    }
    if (!chosen)
        return std::nullopt;
    if (*chosen == noPersona)
        print("Skipping persona per app rule");
    return personaWithId(state, *chosen);
}

QCoro::Task<void> TranscriptionDeliveryPipeline::rewrite(std::shared_ptr<Delivery> delivery)
{
    const std::weak_ptr<bool> alive = m_alive;
    print("Processing with persona: " + delivery->persona->name);
    NotificationManager& notifications = m_services.notifications;
    Clock::Timer watchdog = m_services.clock.startTimer(processingDelayNotice, TimerRepetition::once, [&notifications] {
        notifications.sendNotification(
            "Processing transcription...", "AI is still working on your text", "processing-delay");
    });
    auto rewriting = m_services.rewriter.rewrite(delivery->text, *delivery->persona);
    std::string result = co_await rewriting;
    watchdog.reset();
    if (alive.expired())
        co_return;
    print("Personas processing complete: " + platform::privateText(result));
    delivery->finalText = std::move(result);
    deliverInOrder();
}

QCoro::Task<void> TranscriptionDeliveryPipeline::deliverInOrder()
{
    if (m_delivering)
        co_return;
    const std::weak_ptr<bool> alive = m_alive;
    m_delivering = true;
    while (!m_queue.empty() && m_queue.front()->finalText) {
        auto finishing = finish(m_queue.front());
        co_await finishing;
        if (alive.expired())
            co_return;
        m_queue.pop_front();
    }
    m_delivering = false;
    if (m_queue.empty() && onIdle)
        onIdle();
}

QCoro::Task<void> TranscriptionDeliveryPipeline::finish(std::shared_ptr<Delivery> delivery)
{
    const std::weak_ptr<bool> alive = m_alive;
    const TimePoint now = m_services.now();
    const bool withPersona = delivery->persona.has_value();
    m_services.appState.recentTranscripts.modify([&](std::vector<TranscriptItem>& items) {
        items.insert(items.begin(),
            TranscriptItem(*delivery->finalText, withPersona ? std::optional(delivery->text) : std::nullopt,
                withPersona ? std::optional(delivery->persona->id) : std::nullopt, now, delivery->duration));
    });
    auto writing = m_services.history.add(recordOf(*delivery));
    const std::optional<std::string> problem = co_await writing;
    if (alive.expired())
        co_return;
    if (problem)
        m_services.notifications.sendNotification(
            std::string(historyProblemTitle), *problem, std::string(historyProblemIdentifier));
    if (!delivery->typed)
        co_return;
    auto pasting = pasteIfAllowed(*delivery->finalText);
    co_await pasting;
    if (alive.expired())
        co_return;
    if (m_services.appState.soundFeedbackEnabled.get())
        m_services.sounds.playTranscriptionComplete();
}

TranscriptionRecord TranscriptionDeliveryPipeline::recordOf(const Delivery& delivery) const
{
    TranscriptionRecord record;
    record.id = Uuid::random();
    record.timestamp = m_services.now();
    record.duration = delivery.duration;
    record.rawText = delivery.text;
    record.processedText = *delivery.finalText;
    if (delivery.persona) {
        record.personaId = delivery.persona->id;
        // Found again: the user may have renamed or removed it during the rewrite.
        if (auto persona = personaWithId(m_services.appState, delivery.persona->id))
            record.personaName = persona->name;
    }
    if (delivery.application) {
        record.appBundleId = delivery.application->bundleId;
        record.appName = delivery.application->name;
    }
    return record;
}

QCoro::Task<void> TranscriptionDeliveryPipeline::pasteIfAllowed(std::string text)
{
    if (!m_services.appState.autoPasteEnabled.get())
        co_return;
    if (!m_services.permissions.hasAccessibilityPermission()) {
        print("Auto-paste enabled but accessibility permission not granted");
        co_return;
    }
    print("Auto-pasting transcript...");
    if (m_services.awaitPasteTarget) {
        const std::weak_ptr<bool> alive = m_alive;
        auto waiting = m_services.awaitPasteTarget();
        const bool reachable = co_await waiting;
        if (alive.expired())
            co_return;
        if (!reachable && m_keepingOnly)
            print("Not pasted: the program is ending");
        else if (!reachable)
            tellNotPasted();
        if (!reachable)
            co_return;
    }
    auto pasting = m_services.paste(std::move(text));
    co_await pasting;
}

void TranscriptionDeliveryPipeline::tellNotPasted()
{
    print("Not pasted: the keyboard did not come back to the application the dictation was for");
    m_services.notifications.sendNotification("Transcription not pasted",
        "The application you dictated into did not get the keyboard back. The text is in the Tessivar menu's history.",
        std::string(notPastedNotice));
}

} // namespace tessivar
