/*
 * Converts speech models and transcripts to and from JSON, and holds small readers that other
 * records share. Bad input throws, so a caller gets either a complete value or an exception:
 * missing required keys throw from at(), wrong types from get(), and well-typed but unusable text
 * from the explicit throws.
 */
#include "TessivarCore/State/SpeechModel.h"

#include <nlohmann/json.hpp>

namespace tessivar {
using nlohmann::json;

SpeechEngineType engineTypeFromJson(const json& value)
{
    if (auto type = speechEngineTypeFromRawValue(value.get<std::string>()))
        return *type;
    throw json::other_error::create(501, "unknown engine type", &value);
}

Uuid uuidFromJson(const json& value)
{
    if (auto id = Uuid::fromString(value.get<std::string>()))
        return *id;
    throw json::other_error::create(501, "invalid UUID", &value);
}

std::optional<std::string> optionalStringFromJson(const json& object, const char* key)
{
    // Only a missing or null entry counts as absent; a number under the key still throws.
    if (auto found = object.find(key); found != object.end() && !found->is_null())
        return found->get<std::string>();
    return std::nullopt;
}

json toJson(const SpeechModel& model)
{
    json object = { { "id", model.id }, { "name", model.name }, { "size", model.size }, { "language", model.language },
        { "url", model.url }, { "engineType", rawValue(model.engineType) } };
    if (model.sha256)
        object["sha256"] = *model.sha256;
    return object;
}

SpeechModel speechModelFromJson(const json& object)
{
    // get would quietly cut a size of 12.5 to 12, so fractional numbers are refused first.
    if (!object.at("size").is_number_integer())
        throw json::type_error::create(302, "size is not an integer", &object);
    return SpeechModel { object.at("id").get<std::string>(), object.at("name").get<std::string>(),
        object.at("size").get<std::int64_t>(), object.at("language").get<std::string>(),
        object.at("url").get<std::string>(), optionalStringFromJson(object, "sha256"),
        engineTypeFromJson(object.at("engineType")) };
}

json toJson(const Transcript& transcript)
{
    // The time stamp is written in whole seconds, so a transcript read back can be up to a second
    // earlier than the one stored.
    return { { "id", transcript.id.toString() }, { "text", transcript.text },
        { "timestamp", formatInternetDateTime(transcript.timestamp) }, { "duration", transcript.duration },
        { "engineType", rawValue(transcript.engineType) } };
}

Transcript transcriptFromJson(const json& object)
{
    const auto timestamp = parseInternetDateTime(object.at("timestamp").get<std::string>());
    if (!timestamp)
        throw json::other_error::create(501, "invalid time stamp", &object);
    return Transcript { uuidFromJson(object.at("id")), object.at("text").get<std::string>(), *timestamp,
        object.at("duration").get<double>(), engineTypeFromJson(object.at("engineType")) };
}

} // namespace tessivar
