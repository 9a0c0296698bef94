// The core's own model of speech results, downloadable speech models and
// stored transcripts: plain values with a JSON form, kept apart from the
// speech package's result types and the history's records.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "TessivarCore/State/InternetDateTime.h"
#include "TessivarCore/State/SpeechEngineType.h"
#include "TessivarCore/State/Uuid.h"

namespace tessivar {

struct TranscriptionResult {
    std::string text;
    bool isFinal;
    std::optional<float> confidence;
    TimePoint timestamp;
};

struct SpeechModel {
    std::string id;
    std::string name;
    std::int64_t size; // bytes
    std::string language;
    std::string url;
    std::optional<std::string> sha256;
    SpeechEngineType engineType;
};

struct Transcript {
    Uuid id;
    std::string text;
    TimePoint timestamp;
    double duration; // seconds
    SpeechEngineType engineType;
};

// Objects with exactly the fields' names as keys; optional fields are left
// out when absent and read as absent when missing or null; dates are RFC
// 3339 text. Reading throws nlohmann::json::exception on a missing or
// mistyped field and on an engine type other than "Parakeet ASR".
nlohmann::json toJson(const SpeechModel& model);
SpeechModel speechModelFromJson(const nlohmann::json& object);
nlohmann::json toJson(const Transcript& transcript);
Transcript transcriptFromJson(const nlohmann::json& object);

// Shared by the readers of the core's records.
SpeechEngineType engineTypeFromJson(const nlohmann::json& value);
Uuid uuidFromJson(const nlohmann::json& value);
std::optional<std::string> optionalStringFromJson(const nlohmann::json& object, const char* key);

} // namespace tessivar
