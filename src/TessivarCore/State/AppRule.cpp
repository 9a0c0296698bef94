/*
 * Converts app rules to and from the JSON text in which they are stored. The list functions handle
 * the array and leave each element to toJson() or appRuleFromJson().
 */
#include "TessivarCore/State/AppRule.h"

#include <nlohmann/json.hpp>

#include "Platform/Desktop/Base64.h"

namespace tessivar {
using nlohmann::json;

json toJson(const AppRule& rule)
{
    json object = { { "id", rule.id }, { "appBundleId", rule.appBundleId }, { "appName", rule.appName },
        { "personaId", rule.personaId } };
    if (rule.appIcon)
        object["appIcon"] = platform::encodeBase64(*rule.appIcon);
    return object;
}

AppRule appRuleFromJson(const json& object)
{
    AppRule rule;
    // at() throws for a missing key and get() for a value that is not a string, so no half-filled
    // rule is returned.
    rule.id = object.at("id").get<std::string>();
    rule.appBundleId = object.at("appBundleId").get<std::string>();
    rule.appName = object.at("appName").get<std::string>();
    rule.personaId = object.at("personaId").get<std::string>();
    if (auto icon = object.find("appIcon"); icon != object.end() && !icon->is_null()) {
        rule.appIcon = platform::decodeBase64(icon->get<std::string>());
        if (!rule.appIcon)
            throw json::other_error::create(501, "the icon of an app rule is not valid base64", &object);
    }
    return rule;
}

std::string encodeAppRules(std::span<const AppRule> rules)
{
    json array = json::array();
    for (const auto& rule : rules)
        array.push_back(toJson(rule));
    // Invalid UTF-8 in a string is written as the replacement character; the default handler would
    // throw and the list would not be encoded.
    return array.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::vector<AppRule> decodeAppRules(std::string_view bytes)
{
    const json array = json::parse(bytes);
    // Without this check a stored null or {} would loop over nothing and pass for an empty list.
    if (!array.is_array())
        throw json::type_error::create(302, "the stored app rules are not an array", &array);
    std::vector<AppRule> rules;
    // One bad rule throws and so rejects the whole list.
    for (const auto& object : array)
        rules.push_back(appRuleFromJson(object));
    return rules;
}

} // namespace tessivar
