// The price tiers of the model browser's Price menu, in menu order, by the
// mean price per million tokens: free (both prices "0"), budget (below
// $0.50), standard ($0.50 to $5.00, both included) and premium (above).
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "TessivarCore/Rewriting/OpenRouter/OpenRouterModel.h"

namespace tessivar {

enum class ModelPriceTier { all, free, budget, standard, premium };

inline constexpr std::array allModelPriceTiers { ModelPriceTier::all, ModelPriceTier::free, ModelPriceTier::budget,
    ModelPriceTier::standard, ModelPriceTier::premium };

// "All", "Free", "Budget", "Standard", "Premium": the menu's labels.
std::string_view rawValue(ModelPriceTier tier);
// The tier of exactly that label.
std::optional<ModelPriceTier> modelPriceTier(std::string_view raw);

// The mean of the prompt and completion prices in dollars per million
// tokens; 0 when either price is no whole number, which puts a model that
// is not free among the budget ones.
double averagePricePerMillionTokens(const OpenRouterModel& model);

bool isInPriceTier(const OpenRouterModel& model, ModelPriceTier tier);

} // namespace tessivar
