/*
 * Loads the settings from the user defaults into observable members, writes later assignments back
 * through their callbacks, and answers questions that combine several of them. The add, update and
 * delete methods change the lists through modify() and leave storing to the callbacks. A stored
 * list that cannot be decoded is held in memory and moved to a second key just before the first
 * new list replaces it. Launch at login takes another path: its value comes from the login item,
 * and a failed change is corrected to the item's real status.
 */
#include "TessivarCore/State/AppState.h"

#include <algorithm>

#include "TessivarCore/CoreLog.h"
#include "TessivarCore/State/DefaultsKeys.h"

namespace tessivar {
namespace keys = defaults_keys;
using platform::DefaultsData;
using platform::DefaultsValue;
using platform::UserDefaults;

namespace {

constexpr int averagedTranscriptsAtMost = 10;
constexpr size_t averagedTranscriptsAtLeast = 3;

const platform::Logger logger = coreLogger("AppState");

// A Boolean stored as one, or a number that is exactly 0 or 1; else the default.
bool exactBooleanOr(const UserDefaults& defaults, std::string_view key, bool fallback)
{
    if (auto stored = defaults.boolean(key))
        return *stored;
    // With a fallback of true, a stored integer 0 gives false, while 2 gives true because it is
    // neither 0 nor 1.
    const auto stored = defaults.value(key);
    if (stored && std::holds_alternative<std::int64_t>(*stored)) {
        const auto number = std::get<std::int64_t>(*stored);
        if (number == 0 || number == 1)
            return number == 1;
    }
    return fallback;
}

// Reads a stored list and never throws for bad content. A missing key gives an empty list and
// leaves unreadable alone. A value of another type, or bytes that decode rejects, also gives an
// empty list, but the value goes into unreadable so that keepUnreadable() can save it before the
// key is overwritten.
template <typename T, typename Decode>
std::vector<T> readList(
    const UserDefaults& defaults, std::string_view key, Decode decode, std::optional<DefaultsValue>& unreadable)
{
    const auto stored = defaults.value(key);
    if (!stored)
        return {};
    if (const auto* data = std::get_if<DefaultsData>(&*stored)) {
        try {
            return decode(data->bytes);
        } catch (const std::exception&) {
        }
    }
    unreadable = stored;
    return {};
}

std::vector<Persona> builtInsFollowedBy(std::vector<Persona> userPersonas)
{
    // The presets are copied, not moved, because they are shared and needed again by later calls.
    std::vector<Persona> personas(Persona::builtInPresets().begin(), Persona::builtInPresets().end());
    personas.insert(
        personas.end(), std::make_move_iterator(userPersonas.begin()), std::make_move_iterator(userPersonas.end()));
    return personas;
}

} // namespace

// Pairs each setting's starting value with the callback that stores its later assignments. A
// missing silence timeout starts at 15 seconds and a missing retention at 30 days; the three
// confirmations and the sound feedback start on. The callbacks capture this, which holds because
// the class cannot be copied. The two list readers fill the unreadable values while the members
// are being built.
AppState::AppState(UserDefaults& defaults, platform::LoginItem& loginItem)
    : m_defaults(defaults)
    , m_loginItem(loginItem)
    , hasCompletedOnboarding(defaults.booleanReading(keys::hasCompletedOnboarding),
          [this](bool value) { m_defaults.set(keys::hasCompletedOnboarding, value); })
    , autoPasteEnabled(defaults.booleanReading(keys::autoPasteEnabled),
          [this](bool value) { m_defaults.set(keys::autoPasteEnabled, value); })
    , silenceTimeoutSeconds(defaults.number(keys::silenceTimeoutSeconds).value_or(defaultSilenceTimeoutSeconds),
          [this](double value) { m_defaults.set(keys::silenceTimeoutSeconds, value); })
    , historyRetentionDays(defaults.integer(keys::historyRetentionDays).value_or(defaultHistoryRetentionDays),
          [this](std::int64_t value) { m_defaults.set(keys::historyRetentionDays, value); })
    , launchAtLogin(
          loginItem.status() == platform::LoginItemStatus::enabled, [this](bool value) { setLaunchAtLogin(value); })
    , personasEnabled(defaults.booleanReading(keys::personasEnabled),
          [this](bool value) { m_defaults.set(keys::personasEnabled, value); })
    , selectedPersonaId(defaults.string(keys::selectedPersonaId),
          [this](const auto& value) { storeOptionalString(keys::selectedPersonaId, value); })
    , allPersonas(
          builtInsFollowedBy(readList<Persona>(defaults, keys::userPersonas, decodePersonas, m_unreadablePersonas)),
          [this](const auto& personas) { storePersonas(personas); })
    , useSmartAppDetection(defaults.booleanReading(keys::useSmartAppDetection),
          [this](bool value) { m_defaults.set(keys::useSmartAppDetection, value); })
    , appRules(readList<AppRule>(defaults, keys::appRules, decodeAppRules, m_unreadableAppRules),
          [this](const auto& rules) { storeAppRules(rules); })
    , showPersonaDiscardConfirmation(exactBooleanOr(defaults, keys::showPersonaDiscardConfirmation, true),
          [this](bool value) { m_defaults.set(keys::showPersonaDiscardConfirmation, value); })
    , showPersonaDeleteConfirmation(exactBooleanOr(defaults, keys::showPersonaDeleteConfirmation, true),
          [this](bool value) { m_defaults.set(keys::showPersonaDeleteConfirmation, value); })
    , showAppRuleDeleteConfirmation(exactBooleanOr(defaults, keys::showAppRuleDeleteConfirmation, true),
          [this](bool value) { m_defaults.set(keys::showAppRuleDeleteConfirmation, value); })
    , soundFeedbackEnabled(exactBooleanOr(defaults, keys::soundFeedbackEnabled, true),
          [this](bool value) { m_defaults.set(keys::soundFeedbackEnabled, value); })
    , selectedAIProviderId(defaults.string(keys::selectedAIProviderId),
          [this](const auto& value) { storeOptionalString(keys::selectedAIProviderId, value); })
    , selectedOpenRouterModelId(defaults.string(keys::selectedOpenRouterModelId),
          [this](const auto& value) { storeOptionalString(keys::selectedOpenRouterModelId, value); })
{
    observeOwnMembers();
}

void AppState::observeOwnMembers()
{
    // Passes a member's announcement on without its value, so one observer can follow the whole
    // state. A new Published member needs its own relay() call below, or its assignments stay
    // unheard by subscribeToChanges(). The subscriptions are declared last and so are released
    // before the members and the observer list they refer to.
    auto relay = [this](auto& member) {
        m_ownSubscriptions.push_back(member.observe([this](const auto&) { m_changeObservers.notify(); }));
    };
    relay(status);
    relay(isRecording);
    relay(isProcessing);
    relay(currentTranscript);
    relay(recentTranscripts);
    relay(errorMessage);
    relay(hasCompletedOnboarding);
    relay(autoPasteEnabled);
    relay(silenceTimeoutSeconds);
    relay(historyRetentionDays);
    relay(launchAtLogin);
    relay(personasEnabled);
    relay(selectedPersonaId);
    relay(allPersonas);
    relay(useSmartAppDetection);
    relay(appRules);
    relay(showPersonaDiscardConfirmation);
    relay(showPersonaDeleteConfirmation);
    relay(showAppRuleDeleteConfirmation);
    relay(soundFeedbackEnabled);
    relay(selectedAIProviderId);
    relay(selectedOpenRouterModelId);
}

Subscription AppState::subscribeToChanges(std::function<void()> observer)
{
    return m_changeObservers.add([observer = std::move(observer)] { observer(); });
}

void AppState::storeOptionalString(std::string_view key, const std::optional<std::string>& value)
{
    // No value removes the key instead of storing an empty string, so the next start reads the
    // setting as unset again.
    if (value)
        m_defaults.set(key, *value);
    else
        m_defaults.removeValue(key);
}

void AppState::keepUnreadable(std::string_view key, std::optional<DefaultsValue>& unreadable)
{
    // The list about to be written replaces what could not be read; its
    // bytes stay beside it, so that nothing the user made is lost.
    if (!unreadable)
        return;
    // The suffixed key is written before the caller overwrites the main one, so the old bytes are
    // not held in memory alone when they are replaced. The reset makes this happen once; later
    // writes of the list skip it.
    m_defaults.setValue(std::string(key) + std::string(keys::unreadableSuffix), std::move(*unreadable));
    unreadable.reset();
}

void AppState::storePersonas(const std::vector<Persona>& personas)
{
    // The built-ins are left out because every start puts them in front of the stored list; if
    // stored, they would appear twice at the next start.
    std::vector<Persona> userPersonas;
    std::copy_if(personas.begin(), personas.end(), std::back_inserter(userPersonas),
        [](const Persona& persona) { return !persona.isBuiltIn; });
    keepUnreadable(keys::userPersonas, m_unreadablePersonas);
    m_defaults.set(keys::userPersonas, DefaultsData { encodePersonas(userPersonas) });
}

void AppState::storeAppRules(const std::vector<AppRule>& rules)
{
    keepUnreadable(keys::appRules, m_unreadableAppRules);
    m_defaults.set(keys::appRules, DefaultsData { encodeAppRules(rules) });
}

// Runs as the write callback of launchAtLogin and brings the login item in line with the new
// value. Nothing is stored in the defaults. Standard exceptions from the service end here: they
// are logged and the switch is corrected.
void AppState::setLaunchAtLogin(bool enabled)
{
    if (m_correctingLaunchAtLogin)
        return;
    // The item is asked afresh, since its status can have changed outside this object since
    // start-up; it is registered or unregistered only when the two differ.
    const bool isEnabled = m_loginItem.status() == platform::LoginItemStatus::enabled;
    if (enabled == isEnabled) {
        logger.info(
            enabled ? "[AppState] Launch at login already enabled" : "[AppState] Launch at login already disabled");
        return;
    }
    try {
        if (enabled)
            m_loginItem.registerItem();
        else
            m_loginItem.unregisterItem();
        logger.info(enabled ? "[AppState] ✅ Launch at login enabled" : "[AppState] ❌ Launch at login disabled");
    } catch (const std::exception& error) {
        logger.info(std::string("[AppState] Failed to set launch at login: ") + error.what());
        // The switch shows what will really happen at the next login.
        m_correctingLaunchAtLogin = true;
        // This assignment comes back into setLaunchAtLogin() through the callback, and the flag
        // makes that inner call return at once. If switching on failed and the item is still not
        // enabled, the value becomes false again.
        launchAtLogin = m_loginItem.status() == platform::LoginItemStatus::enabled;
        m_correctingLaunchAtLogin = false;
    }
}

// Looks the selected id up in the list on each call. deletePersona() does not clear the selection,
// so the id may match nothing, and the result is then empty, as with no selection. personasEnabled
// is not consulted here; that is left to the caller.
std::string AppState::currentInstruction() const
{
    if (!selectedPersonaId.get())
        return {};
    const auto& personas = allPersonas.get();
    auto found = std::find_if(personas.begin(), personas.end(),
        [&](const Persona& persona) { return persona.id == *selectedPersonaId.get(); });
    return found == personas.end() ? std::string() : found->instruction;
}

std::optional<std::string> AppState::getPersonaForApp(const std::string& bundleIdentifier) const
{
    if (!useSmartAppDetection.get())
        return std::nullopt;
    const auto& rules = appRules.get();
    // The first rule with exactly this identifier wins. Its persona id is returned as stored,
    // without a check that such a persona exists.
    auto found = std::find_if(
        rules.begin(), rules.end(), [&](const AppRule& rule) { return rule.appBundleId == bundleIdentifier; });
    return found == rules.end() ? std::nullopt : std::optional(found->personaId);
}

int AppState::averageWPM() const
{
    std::vector<int> rates;
    for (const auto& item : recentTranscripts.get()) {
        // Transcripts without a positive rate are passed over and do not use up a place among the
        // ten: rates of 120, 0, 100 and 140 leave three, and their mean is 360 / 3 = 120.
        if (int rate = item.wordsPerMinute(); rate > 0)
            rates.push_back(rate);
    }
    if (rates.size() < averagedTranscriptsAtLeast)
        return 0;
    const auto count = std::min<size_t>(rates.size(), averagedTranscriptsAtMost);
    std::int64_t sum = 0;
    // The list is newest first, so the first count rates are the newest. The 64-bit sum cannot
    // overflow with ten int values, and the division drops the fraction: 301 / 3 gives 100.
    for (size_t index = 0; index < count; ++index)
        sum += rates[index];
    return static_cast<int>(sum / static_cast<std::int64_t>(count));
}

bool AppState::hasUnreadablePersonas() const
{
    // The member covers the time from start-up to the first new write, the suffixed key the time
    // after it, including later runs.
    return m_unreadablePersonas
        || m_defaults.contains(std::string(keys::userPersonas) + std::string(keys::unreadableSuffix));
}

void AppState::addPersona(Persona persona)
{
    allPersonas.modify([&](auto& personas) { personas.push_back(std::move(persona)); });
}

void AppState::updatePersona(const Persona& persona)
{
    const auto& personas = allPersonas.get();
    auto found = std::find_if(personas.begin(), personas.end(), [&](const Persona& p) { return p.id == persona.id; });
    if (found == personas.end())
        return;
    // The iterator belongs to the read-only list from get(), so only its position is carried into
    // modify(). An unknown id has returned by now, without touching the list.
    const auto index = static_cast<size_t>(found - personas.begin());
    allPersonas.modify([&](auto& list) { list[index] = persona; });
}

void AppState::deletePersona(const std::string& id)
{
    allPersonas.modify([&](auto& personas) {
        // A built-in persona stays even when its id is given.
        std::erase_if(personas, [&](const Persona& persona) { return persona.id == id && !persona.isBuiltIn; });
    });
}

void AppState::addAppRule(AppRule rule)
{
    // Removing first keeps one rule per application when rules are added, and puts the new one
    // last even if it replaces an older one. Between the two modify() calls the list has no rule
    // for that application. The rule is moved only in the second call, because the first still
    // compares its identifier.
    appRules.modify([&](auto& rules) {
        std::erase_if(rules, [&](const AppRule& existing) { return existing.appBundleId == rule.appBundleId; });
    });
    appRules.modify([&](auto& rules) { rules.push_back(std::move(rule)); });
}

void AppState::updateAppRule(const AppRule& rule)
{
    const auto& rules = appRules.get();
    // Matches by the rule's own id, not by the application, so an edit may change the application
    // and the rule keeps its position.
    auto found = std::find_if(rules.begin(), rules.end(), [&](const AppRule& r) { return r.id == rule.id; });
    if (found == rules.end())
        return;
    const auto index = static_cast<size_t>(found - rules.begin());
    appRules.modify([&](auto& list) { list[index] = rule; });
}

void AppState::deleteAppRule(const std::string& id)
{
    appRules.modify([&](auto& rules) { std::erase_if(rules, [&](const AppRule& rule) { return rule.id == id; }); });
}

bool AppState::hasUnreadableAppRules() const
{
    // Holds from a failed read onwards, before and after the old bytes move to the suffixed key.
    return m_unreadableAppRules
        || m_defaults.contains(std::string(keys::appRules) + std::string(keys::unreadableSuffix));
}

} // namespace tessivar
