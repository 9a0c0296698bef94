/*
 * Converts catalogue models to and from JSON and derives what is shown of them: provider, short
 * name, context length and price. A service reply goes through decodeOpenRouterModelsResponse,
 * which hands each element of its list to openRouterModelFromJson; toJson writes the same member
 * names, so that a stored copy reads back through the same function. Prices stay text throughout
 * and become numbers only to work out a mean. Equality and the hash therefore see that text, not
 * its numeric value.
 */
#include "TessivarCore/Rewriting/OpenRouter/OpenRouterModel.h"

#include <clocale>
#include <cstdlib>
#include <functional>

#include <fmt/format.h>
#include <locale.h>
#include <nlohmann/json.hpp>

#include "TessivarCore/Rewriting/OpenRouter/WireFields.h"

namespace tessivar {
namespace {

void putOptional(nlohmann::json& object, const char* member, const std::optional<std::string>& value)
{
    if (value)
        object[member] = *value;
}

OpenRouterPricing pricingFromJson(const nlohmann::json& value)
{
    const auto& object = wire::object(value, "pricing");
    return { wire::requiredText(object, "prompt"), wire::requiredText(object, "completion"),
        wire::optionalText(object, "request"), wire::optionalText(object, "image") };
}

OpenRouterArchitecture architectureFromJson(const nlohmann::json& value)
{
    const auto& object = wire::object(value, "architecture");
    return { wire::optionalText(object, "tokenizer"), wire::optionalText(object, "instruct_type"),
        wire::optionalText(object, "modality") };
}

// An absent value still moves the seed on by a fixed number, so that each field keeps its place in
// the sequence.
void combine(std::size_t& seed, const std::optional<std::string>& value)
{
    seed = seed * 31 + (value ? std::hash<std::string> {}(*value) : 0x9e3779b9u);
}

} // namespace

// Compares text, so a price of "0.0" counts as paid.
bool OpenRouterModel::isFree() const
{
    return pricing.prompt == "0" && pricing.completion == "0";
}

bool OpenRouterModel::isTextModel() const
{
    // A model that does not state its modality passes, so that missing data does not hide it from
    // the lists.
    if (!architecture || !architecture->modality)
        return true;
    return architecture->modality->find("text") != std::string::npos;
}

std::string OpenRouterModel::contextLengthFormatted() const
{
    // Integer division drops the rest: 131'072 gives "131K tokens" and 1'999'999 gives "1M
    // tokens".
    if (contextLength >= 1'000'000)
        return fmt::format("{}M tokens", contextLength / 1'000'000);
    if (contextLength >= 1'000)
        return fmt::format("{}K tokens", contextLength / 1'000);
    return fmt::format("{} tokens", contextLength);
}

std::string OpenRouterModel::providerName() const
{
    // Without a "/" find gives npos, and substr then returns the whole id.
    return id.substr(0, id.find('/'));
}

std::string OpenRouterModel::shortName() const
{
    const auto slash = name.find('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

std::optional<std::string> OpenRouterModel::pricePerMillionTokens() const
{
    if (isFree())
        return std::nullopt;
    const auto prompt = parseWholeNumber(pricing.prompt);
    const auto completion = parseWholeNumber(pricing.completion);
    if (!prompt || !completion)
        return std::nullopt;
    // Prices of "0.000003" and "0.000015" average 0.000009 a token, which is 9 per million and
    // prints as "$9.0/M".
    const double mean = (*prompt + *completion) * 0.5 * 1'000'000;
    // Written as a negation so that a NaN, which strtod reads from "nan", ends here too, as do a
    // negative mean and the zero of two "0.0" prices.
    if (!(mean >= 0.01))
        return "<$0.01/M";
    if (mean < 1)
        return fmt::format("${:.2f}/M", mean);
    return fmt::format("${:.1f}/M", mean);
}

// Takes decimals and exponents, not just integers. The fixed C locale keeps "0.5" readable where
// the user's locale has a decimal comma; it is made once and kept for the life of the program.
std::optional<double> parseWholeNumber(std::string_view text)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t {});
    const std::string copy(text);
    // strtod would skip leading white space without a word, so it is refused here.
    if (copy.empty() || std::isspace(static_cast<unsigned char>(copy.front())))
        return std::nullopt;
    char* end = nullptr;
    const double value = strtod_l(copy.c_str(), &end, cLocale);
    // Stopping before the end means trailing text, an embedded null character or no number at all:
    // "12abc" stops after 2 of 5 characters and yields nothing.
    if (end != copy.c_str() + copy.size())
        return std::nullopt;
    return value;
}

nlohmann::json toJson(const OpenRouterModel& model)
{
    nlohmann::json pricing { { "prompt", model.pricing.prompt }, { "completion", model.pricing.completion } };
    putOptional(pricing, "request", model.pricing.request);
    putOptional(pricing, "image", model.pricing.image);
    nlohmann::json object { { "id", model.id }, { "name", model.name }, { "context_length", model.contextLength },
        { "pricing", std::move(pricing) } };
    putOptional(object, "description", model.description);
    if (model.architecture) {
        // Starts as an object because a default json value is null and would stay null if all
        // three members were empty.
        nlohmann::json architecture = nlohmann::json::object();
        putOptional(architecture, "tokenizer", model.architecture->tokenizer);
        putOptional(architecture, "instruct_type", model.architecture->instructType);
        putOptional(architecture, "modality", model.architecture->modality);
        object["architecture"] = std::move(architecture);
    }
    return object;
}

OpenRouterModel openRouterModelFromJson(const nlohmann::json& value)
{
    const auto& object = wire::object(value, "model");
    OpenRouterModel model;
    model.id = wire::requiredText(object, "id");
    model.name = wire::requiredText(object, "name");
    model.description = wire::optionalText(object, "description");
    model.contextLength = wire::requiredInteger(object, "context_length");
    model.pricing = pricingFromJson(wire::requiredMember(object, "pricing"));
    if (const auto* architecture = wire::optionalMember(object, "architecture"))
        model.architecture = architectureFromJson(*architecture);
    return model;
}

std::vector<OpenRouterModel> decodeOpenRouterModelsResponse(std::string_view bytes)
{
    const auto document = wire::parse(bytes);
    std::vector<OpenRouterModel> models;
    // One malformed element throws out of the loop, so the caller gets the whole list or none of
    // it.
    for (const auto& element : wire::requiredArray(wire::object(document, "response"), "data"))
        models.push_back(openRouterModelFromJson(element));
    return models;
}

} // namespace tessivar

// Uses only fields that operator== compares, so equal models hash alike. A field added here must
// take part in the comparison too.
std::size_t std::hash<tessivar::OpenRouterModel>::operator()(const tessivar::OpenRouterModel& model) const noexcept
{
    std::size_t seed = std::hash<std::string> {}(model.id);
    tessivar::combine(seed, model.name);
    tessivar::combine(seed, model.description);
    seed = seed * 31 + std::hash<std::int64_t> {}(model.contextLength);
    tessivar::combine(seed, model.pricing.prompt);
    tessivar::combine(seed, model.pricing.completion);
    tessivar::combine(seed, model.pricing.request);
    tessivar::combine(seed, model.pricing.image);
    if (model.architecture) {
        tessivar::combine(seed, model.architecture->tokenizer);
        tessivar::combine(seed, model.architecture->instructType);
        tessivar::combine(seed, model.architecture->modality);
    }
    return seed;
}
