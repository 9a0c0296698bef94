/*
 * Places a model in a price tier from its two per-token prices and converts tiers to and from
 * their menu labels. The free test comes before any arithmetic; the other tiers split the mean
 * price at two limits, so a model whose mean is a number falls in just one tier besides "All".
 */
#include "TessivarUI/Personas/ModelPriceTier.h"

namespace tessivar {
namespace {

constexpr double tokensPerMillion = 1'000'000.0;
constexpr double budgetCeiling = 0.5; // dollars per million tokens, excluded
constexpr double standardCeiling = 5.0; // included

} // namespace

std::string_view rawValue(ModelPriceTier tier)
{
    switch (tier) {
    case ModelPriceTier::all: return "All";
    case ModelPriceTier::free: return "Free";
    case ModelPriceTier::budget: return "Budget";
    case ModelPriceTier::standard: return "Standard";
    // Premium leaves the switch for the return below, so every path returns a label while the
    // switch needs no default.
    case ModelPriceTier::premium: break;
    }
    return "Premium";
}

std::optional<ModelPriceTier> modelPriceTier(std::string_view raw)
{
    // Searches the list of tiers through rawValue, so the labels are written once. A new tier must
    // be in allModelPriceTiers to be found; "free" in lower case is not.
    for (ModelPriceTier tier : allModelPriceTiers) {
        if (rawValue(tier) == raw)
            return tier;
    }
    return std::nullopt;
}

double averagePricePerMillionTokens(const OpenRouterModel& model)
{
    const auto prompt = parseWholeNumber(model.pricing.prompt);
    const auto completion = parseWholeNumber(model.pricing.completion);
    if (!prompt || !completion)
        return 0.0;
    // Prices of 0.000001 and 0.000003 dollars per token have a mean of 0.000002, about 2 dollars
    // per million, which is standard.
    return (*prompt + *completion) * 0.5 * tokensPerMillion;
}

bool isInPriceTier(const OpenRouterModel& model, ModelPriceTier tier)
{
    if (tier == ModelPriceTier::all)
        return true;
    // Without this early answer a free model, whose mean is 0, would also count as budget.
    if (model.isFree())
        return tier == ModelPriceTier::free;
    // A mean that is no number fails every comparison and so every tier.
    const double average = averagePricePerMillionTokens(model);
    switch (tier) {
    case ModelPriceTier::budget: return average < budgetCeiling;
    case ModelPriceTier::standard: return average >= budgetCeiling && average <= standardCeiling;
    case ModelPriceTier::premium: return average > standardCeiling;
    case ModelPriceTier::all:
    case ModelPriceTier::free: break;
    }
    return false;
}

} // namespace tessivar
