// A rule that binds one application, found by its bundle identifier, to the
// persona that rewrites its dictations ("none" for no rewriting).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace tessivar {

struct AppRule {
    std::string id;
    std::string appBundleId;
    std::string appName;
    std::optional<std::string> appIcon; // PNG bytes
    std::string personaId;
};

// JSON object with "id", "appBundleId", "appName", "personaId" and, when
// there is an icon, "appIcon" in standard base64. Reading requires the four
// strings, accepts a missing or null icon, rejects an icon that is not valid
// base64 and ignores other keys; it throws nlohmann::json::exception.
nlohmann::json toJson(const AppRule& rule);
AppRule appRuleFromJson(const nlohmann::json& object);

std::string encodeAppRules(std::span<const AppRule> rules);
std::vector<AppRule> decodeAppRules(std::string_view bytes);

} // namespace tessivar
