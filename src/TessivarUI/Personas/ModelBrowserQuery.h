// What the model browser lists, decided without a widget: the providers its
// Provider menu offers, and the text models a search, a provider and a price
// tier leave, in the chosen order. Both are worked out afresh from the whole
// catalogue; a thousand models take well under a millisecond.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "TessivarCore/Rewriting/OpenRouter/OpenRouterModel.h"
#include "TessivarUI/Personas/ModelPriceTier.h"
#include "TessivarUI/Personas/ModelSortOption.h"

namespace tessivar {

// The Provider menu's entry that filters nothing.
inline constexpr std::string_view allProviders = "All";

struct ModelBrowserQuery {
    std::string searchText; // found in a name or an identifier, ignoring case, untrimmed
    std::string provider { allProviders }; // exact
    ModelPriceTier priceTier = ModelPriceTier::all;
    ModelSortOption sortOption = ModelSortOption::name;

    bool operator==(const ModelBrowserQuery&) const = default;
};

// "All", then each provider of a text model once, in code-point order.
std::vector<std::string> providerChoices(std::span<const OpenRouterModel> catalogue);

std::vector<OpenRouterModel> modelsMatching(std::span<const OpenRouterModel> catalogue, const ModelBrowserQuery& query);

// "12 models": the same wording for every count.
std::string modelCountText(std::size_t count);

} // namespace tessivar
