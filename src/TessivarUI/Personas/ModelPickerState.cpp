/*
 * Pure functions that turn catalogue facts into what the picker displays, with the order of the
 * tests deciding which answer wins.
 */
#include "TessivarUI/Personas/ModelPickerState.h"

namespace tessivar {

ModelPickerState modelPickerState(bool isLoading, bool hasModels)
{
    if (isLoading)
        return ModelPickerState::loading;
    return hasModels ? ModelPickerState::content : ModelPickerState::empty;
}

std::optional<PriceBadge> priceBadge(const OpenRouterModel& model)
{
    // Tested before the price, so a free model never gets a price badge.
    if (model.isFree())
        return PriceBadge { PriceBadge::Kind::free, "Free" };
    if (auto price = model.pricePerMillionTokens())
        return PriceBadge { PriceBadge::Kind::price, std::move(*price) };
    return std::nullopt;
}

std::string modelCountsCaption(std::size_t freeCount, std::size_t paidCount)
{
    // The wording does not change with the number: 1 and 0 give "1 free models • 0 paid models
    // available".
    return std::to_string(freeCount) + " free models \u2022 " + std::to_string(paidCount) + " paid models available";
}

} // namespace tessivar
