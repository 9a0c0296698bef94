// One model of the OpenRouter catalogue, as the service lists it and as the
// catalogue cache stores it, with what the settings show of it: its provider,
// context length and mean price, and whether it is free and takes text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace tessivar {

// Prices in US dollars per token, as the decimal text the service sends.
struct OpenRouterPricing {
    std::string prompt;
    std::string completion;
    std::optional<std::string> request;
    std::optional<std::string> image;

    bool operator==(const OpenRouterPricing&) const = default;
};

struct OpenRouterArchitecture {
    std::optional<std::string> tokenizer;
    std::optional<std::string> instructType;
    std::optional<std::string> modality; // e.g. "text->text"

    bool operator==(const OpenRouterArchitecture&) const = default;
};

struct OpenRouterModel {
    std::string id; // "provider/model"
    std::string name;
    std::optional<std::string> description;
    std::int64_t contextLength = 0;
    OpenRouterPricing pricing;
    std::optional<OpenRouterArchitecture> architecture;

    bool operator==(const OpenRouterModel&) const = default;

    // Both prices are the text "0" exactly.
    bool isFree() const;
    // No modality given, or one that names "text".
    bool isTextModel() const;
    // "2M tokens", "131K tokens", "999 tokens": whole millions or thousands.
    std::string contextLengthFormatted() const;
    // The part of id before its first "/".
    std::string providerName() const;
    // The part of name after its first "/".
    std::string shortName() const;
    // The mean of both prices per million tokens ("$0.25/M", "$9.0/M",
    // "<$0.01/M"); nothing for a free model or a price that is no number.
    std::optional<std::string> pricePerMillionTokens() const;
};

// Reading throws WireFormatError; writing leaves out empty optional members.
nlohmann::json toJson(const OpenRouterModel& model);
OpenRouterModel openRouterModelFromJson(const nlohmann::json& value);
// The "data" array of the service's model list.
std::vector<OpenRouterModel> decodeOpenRouterModelsResponse(std::string_view bytes);

// A decimal number that the C library reads whole, in the C locale: no
// leading white space, nothing after the number.
std::optional<double> parseWholeNumber(std::string_view text);

} // namespace tessivar

template <> struct std::hash<tessivar::OpenRouterModel> {
    std::size_t operator()(const tessivar::OpenRouterModel& model) const noexcept;
};
