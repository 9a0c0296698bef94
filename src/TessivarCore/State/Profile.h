// Per-application processing settings and where a result may go: part of
// the core's interface beside the app rules, with a JSON form.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "TessivarCore/State/Uuid.h"

namespace tessivar {

// The application a dictation is meant for.
struct AppContext {
    std::string bundleIdentifier;
    std::string name;
    std::optional<std::string> icon; // image bytes
};

struct FormattingOptions {
    bool capitalizeSentences;
    bool addPunctuation;
    bool removeFillerWords;
    bool paragraphBreaks;
};

struct Profile {
    Uuid id;
    std::string name;
    std::optional<std::string> appBundleId;
    std::optional<std::string> prePrompt;
    std::optional<std::string> postPrompt;
    FormattingOptions formatting;
    std::string routingDestination; // held as text
};

// Where a result goes: an URL scheme, a named shortcut, the clipboard, or
// pasted into the front application.
struct URLSchemeDestination {
    std::string scheme;
};
struct ShortcutDestination {
    std::string name;
};
struct ClipboardDestination { };
struct AutoPasteDestination { };
using RoutingDestination
    = std::variant<URLSchemeDestination, ShortcutDestination, ClipboardDestination, AutoPasteDestination>;

// As for the speech model types: exact keys, optional ones left out,
// every four formatting switches required.
nlohmann::json toJson(const FormattingOptions& options);
FormattingOptions formattingOptionsFromJson(const nlohmann::json& object);
nlohmann::json toJson(const Profile& profile);
Profile profileFromJson(const nlohmann::json& object);

} // namespace tessivar
