/*
 * Filters and sorts the catalogue for the model browser without changing it: each model passes one
 * predicate of cheap to dearer tests, and the copies that remain are handed to the sort. The
 * provider list comes from the same text models, so the menu has no provider known only from
 * models the list leaves out.
 */
#include "TessivarUI/Personas/ModelBrowserQuery.h"

#include "TessivarUI/Personas/ListText.h"

#include <algorithm>
#include <map>

namespace tessivar {
namespace {

bool matchesSearch(const OpenRouterModel& model, std::string_view search)
{
    return search.empty() || containsIgnoringCase(model.name, search) || containsIgnoringCase(model.id, search);
}

bool matches(const OpenRouterModel& model, const ModelBrowserQuery& query)
{
    // Models that are not text models are dropped whatever the query says, even with "All" in both
    // menus.
    if (!model.isTextModel() || !matchesSearch(model, query.searchText))
        return false;
    if (query.provider != allProviders && model.providerName() != query.provider)
        return false;
    return isInPriceTier(model, query.priceTier);
}

} // namespace

std::vector<std::string> providerChoices(std::span<const OpenRouterModel> catalogue)
{
    // Sorted by the composed form, offered as the catalogue writes it, which the filter compares.
    std::map<std::string, std::string> providers;
    for (const OpenRouterModel& model : catalogue) {
        if (model.isTextModel()) {
            std::string provider = model.providerName();
            // The key is computed before anything is moved, because std::move is only a cast here
            // and try_emplace takes the string only when it inserts. A key already present keeps
            // its first spelling.
            providers.try_emplace(nameSortKey(provider), std::move(provider));
        }
    }
    // "All" is put in before the sorted names, not among them: "alpha" and "Zeta" give "All",
    // "Zeta", "alpha".
    std::vector<std::string> choices { std::string(allProviders) };
    for (auto& [key, provider] : providers)
        choices.push_back(std::move(provider));
    return choices;
}

std::vector<OpenRouterModel> modelsMatching(std::span<const OpenRouterModel> catalogue, const ModelBrowserQuery& query)
{
    std::vector<OpenRouterModel> matching;
    std::copy_if(catalogue.begin(), catalogue.end(), std::back_inserter(matching),
        [&](const OpenRouterModel& model) { return matches(model, query); });
    // Sorting after the filter means sort keys are worked out only for models that will be listed.
    sortModels(matching, query.sortOption);
    return matching;
}

std::string modelCountText(std::size_t count)
{
    return std::to_string(count) + " models";
}

} // namespace tessivar
