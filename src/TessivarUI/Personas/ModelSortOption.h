// The orders of the model browser's Sort menu, in menu order: by name, by
// mean price either way, and by context length, largest first. Every order
// keeps equal models in the order they came in.
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "TessivarCore/Rewriting/OpenRouter/OpenRouterModel.h"

namespace tessivar {

enum class ModelSortOption { name, priceLow, priceHigh, contextLength };

inline constexpr std::array allModelSortOptions { ModelSortOption::name, ModelSortOption::priceLow,
    ModelSortOption::priceHigh, ModelSortOption::contextLength };

// "Name", "Price: Low to High", "Price: High to Low", "Context Length".
std::string_view rawValue(ModelSortOption option);
std::optional<ModelSortOption> modelSortOption(std::string_view raw);

// Stable. A mean price that is no number sorts after all others in both
// price orders.
void sortModels(std::vector<OpenRouterModel>& models, ModelSortOption option);

} // namespace tessivar
