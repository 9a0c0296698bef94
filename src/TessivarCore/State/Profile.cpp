/*
 * Converts per-application profiles and their formatting switches to and from JSON, with the
 * switches nested under "formatting". Identifiers and optional texts are read with the helpers
 * declared in SpeechModel.h.
 */
#include "TessivarCore/State/Profile.h"

#include <nlohmann/json.hpp>

#include "TessivarCore/State/SpeechModel.h"

namespace tessivar {
using nlohmann::json;

json toJson(const FormattingOptions& options)
{
    return { { "capitalizeSentences", options.capitalizeSentences }, { "addPunctuation", options.addPunctuation },
        { "removeFillerWords", options.removeFillerWords }, { "paragraphBreaks", options.paragraphBreaks } };
}

FormattingOptions formattingOptionsFromJson(const json& object)
{
    return FormattingOptions { object.at("capitalizeSentences").get<bool>(), object.at("addPunctuation").get<bool>(),
        object.at("removeFillerWords").get<bool>(), object.at("paragraphBreaks").get<bool>() };
}

json toJson(const Profile& profile)
{
    json object = { { "id", profile.id.toString() }, { "name", profile.name },
        { "formatting", toJson(profile.formatting) }, { "routingDestination", profile.routingDestination } };
    // An absent text gets no key at all, whereas an empty one is written as an empty string and so
    // reads back as present.
    if (profile.appBundleId)
        object["appBundleId"] = *profile.appBundleId;
    if (profile.prePrompt)
        object["prePrompt"] = *profile.prePrompt;
    if (profile.postPrompt)
        object["postPrompt"] = *profile.postPrompt;
    return object;
}

Profile profileFromJson(const json& object)
{
    // The values are positional and must follow the declaration order of Profile: the three
    // optional texts share a type, so swapping two would still compile.
    return Profile { uuidFromJson(object.at("id")), object.at("name").get<std::string>(),
        optionalStringFromJson(object, "appBundleId"), optionalStringFromJson(object, "prePrompt"),
        optionalStringFromJson(object, "postPrompt"), formattingOptionsFromJson(object.at("formatting")),
        object.at("routingDestination").get<std::string>() };
}

} // namespace tessivar
