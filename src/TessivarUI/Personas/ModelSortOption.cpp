/*
 * Sorts models by first building a light entry for each, holding its key and a pointer to the
 * model, then sorting the entries and copying the models out in that order. Composing names and
 * parsing prices thus happen once per model, not once per comparison. The pointers refer to the
 * caller's vector, which must stay untouched until the copies are made.
 */
#include "TessivarUI/Personas/ModelSortOption.h"

#include "TessivarUI/Personas/ListText.h"
#include "TessivarUI/Personas/ModelPriceTier.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace tessivar {
namespace {

// Each model with what it is ordered by, worked out once per sort.
struct Keyed {
    // Filled only for the name order; the price is likewise filled only for the two price orders.
    std::string name;
    double price = 0;
    const OpenRouterModel* model = nullptr;
};

// Whether left comes first when lower prices lead (or higher ones, with
// descending); a price that is no number is equal to its kind and last.
bool pricePrecedes(double left, double right, bool descending)
{
    // This test has to come first: two prices that are no number then compare as equal. A plain <
    // would treat such a price as equal to every other, which breaks the consistent ordering
    // std::stable_sort requires.
    if (std::isnan(left))
        return false;
    if (std::isnan(right))
        return true;
    // Descending swaps the operands instead of negating the result, so 2 against 2 is false both
    // ways and equal prices keep their order.
    return descending ? right < left : left < right;
}

std::vector<Keyed> keyedModels(const std::vector<OpenRouterModel>& models, ModelSortOption option)
{
    std::vector<Keyed> keyed;
    keyed.reserve(models.size());
    for (const OpenRouterModel& model : models) {
        // Context length needs no key here, as precedes reads it through the pointer.
        Keyed entry { {}, 0, &model };
        if (option == ModelSortOption::name)
            entry.name = nameSortKey(model.name);
        else if (option != ModelSortOption::contextLength)
            entry.price = averagePricePerMillionTokens(model);
        keyed.push_back(std::move(entry));
    }
    return keyed;
}

bool precedes(const Keyed& left, const Keyed& right, ModelSortOption option)
{
    switch (option) {
    case ModelSortOption::name: return left.name < right.name;
    case ModelSortOption::priceLow: return pricePrecedes(left.price, right.price, false);
    case ModelSortOption::priceHigh: return pricePrecedes(left.price, right.price, true);
    case ModelSortOption::contextLength: break;
    }
    // Greater-than puts the largest first: 128000 comes before 32000.
    return left.model->contextLength > right.model->contextLength;
}

} // namespace

std::string_view rawValue(ModelSortOption option)
{
    switch (option) {
    case ModelSortOption::name: return "Name";
    case ModelSortOption::priceLow: return "Price: Low to High";
    case ModelSortOption::priceHigh: return "Price: High to Low";
    case ModelSortOption::contextLength: break;
    }
    return "Context Length";
}

std::optional<ModelSortOption> modelSortOption(std::string_view raw)
{
    // The label must match exactly, and only options listed in allModelSortOptions can be found.
    for (ModelSortOption option : allModelSortOptions) {
        if (rawValue(option) == raw)
            return option;
    }
    return std::nullopt;
}

void sortModels(std::vector<OpenRouterModel>& models, ModelSortOption option)
{
    std::vector<Keyed> keyed = keyedModels(models, option);
    std::stable_sort(keyed.begin(), keyed.end(),
        [option](const Keyed& left, const Keyed& right) { return precedes(left, right, option); });
    std::vector<OpenRouterModel> sorted;
    sorted.reserve(models.size());
    // Copied, not moved, because the entries point to const models; the caller's vector is
    // replaced only after the last copy.
    for (const Keyed& entry : keyed)
        sorted.push_back(*entry.model);
    models = std::move(sorted);
}

} // namespace tessivar
