// What the application selector lists, decided without a widget: the
// running applications a rule can be made for, the ones a search finds, and
// the caption that tells what each one's rule selects now.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Desktop/RunningApplication.h"
#include "TessivarCore/Services/DetectedApp.h"
#include "TessivarCore/State/AppRule.h"
#include "TessivarCore/State/Persona.h"

namespace tessivar {

// This program, as the desktop names it and by its process.
struct OwnApplication {
    std::string bundleId;
    int processIdentifier = 0;
};

// The applications that have an identifier and a name and are not this
// program, in the desktop's order sorted by name (code points, stable); the
// icon is the desktop's, none when it has none.
std::vector<DetectedApp> selectableApplications(
    std::span<const platform::RunningApplication> running, const OwnApplication& own);

// All of them for an empty search; else those whose name holds the search,
// ignoring case, in the same order. The search is not trimmed.
std::vector<DetectedApp> applicationsMatching(std::span<const DetectedApp> applications, std::string_view search);

// "No rule set", or "Currently: " with the persona's name, "No persona" or
// "Unknown persona".
std::string ruleCaption(
    const DetectedApp& application, std::span<const AppRule> rules, std::span<const Persona> personas);

} // namespace tessivar
