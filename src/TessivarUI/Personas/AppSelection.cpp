/*
 * Turns the desktop's running applications into the list a rule can be made from, narrows that
 * list by a search, and words what an application's rule selects now. The functions are pure: each
 * takes its data as arguments and returns a new value, so a caller must call again when
 * applications, rules or personas change.
 */
#include "TessivarUI/Personas/AppSelection.h"

#include "TessivarUI/Personas/AppRuleRows.h"
#include "TessivarUI/Personas/ListText.h"

#include <algorithm>

namespace tessivar {
namespace {

bool isSelectable(const platform::RunningApplication& application, const OwnApplication& own)
{
    if (application.bundleIdentifier.empty() || !application.localizedName)
        return false;
    // An empty own identifier or a process number of 0 means that fact is unknown, and its test
    // then excludes nothing.
    if (!own.bundleId.empty() && application.bundleIdentifier == own.bundleId)
        return false;
    return own.processIdentifier == 0 || application.processIdentifier != own.processIdentifier;
}

DetectedApp detected(const platform::RunningApplication& application)
{
    // The name is dereferenced unchecked, so isSelectable must have accepted the application
    // first.
    DetectedApp app { application.bundleIdentifier, *application.localizedName, std::nullopt };
    if (!application.icon.isNull())
        app.icon = application.icon;
    return app;
}

} // namespace

std::vector<DetectedApp> selectableApplications(
    std::span<const platform::RunningApplication> running, const OwnApplication& own)
{
    std::vector<DetectedApp> applications;
    for (const auto& application : running) {
        if (isSelectable(application, own))
            applications.push_back(detected(application));
    }
    return sortedByName(std::move(applications), [](const DetectedApp& application) { return application.name; });
}

std::vector<DetectedApp> applicationsMatching(std::span<const DetectedApp> applications, std::string_view search)
{
    std::vector<DetectedApp> matching;
    std::copy_if(applications.begin(), applications.end(), std::back_inserter(matching),
        [&](const DetectedApp& application) { return containsIgnoringCase(application.name, search); });
    return matching;
}

std::string ruleCaption(
    const DetectedApp& application, std::span<const AppRule> rules, std::span<const Persona> personas)
{
    // The first rule with the application's identifier decides; a later duplicate has no effect on
    // the caption.
    const auto rule = std::find_if(
        rules.begin(), rules.end(), [&](const AppRule& each) { return each.appBundleId == application.bundleId; });
    if (rule == rules.end())
        return "No rule set";
    const RulePersonaLine line = rulePersonaLine(*rule, personas);
    switch (line.kind) {
    case RulePersonaLine::Kind::persona: return "Currently: " + line.name;
    case RulePersonaLine::Kind::noPersona: return "Currently: No persona";
    // Leaves the switch for the return below, which also ends the function for a kind without a
    // case.
    case RulePersonaLine::Kind::unknownPersona: break;
    }
    return "Currently: Unknown persona";
}

} // namespace tessivar
