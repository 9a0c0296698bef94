// What the model picker shows, decided without a widget: which of its three
// states, the badge after the chosen model's name, and the catalogue's
// counts of free and paid text models.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "TessivarCore/Rewriting/OpenRouter/OpenRouterModel.h"

namespace tessivar {

enum class ModelPickerState { loading, content, empty };

// Loading wins, also over a catalogue already at hand.
ModelPickerState modelPickerState(bool isLoading, bool hasModels);

struct PriceBadge {
    enum class Kind { free, price };
    Kind kind;
    std::string text; // "Free", or the mean price ("$0.25/M")
};

// "Free" for a free model, its mean price when that is a number, else none.
std::optional<PriceBadge> priceBadge(const OpenRouterModel& model);

// "3 free models • 12 paid models available".
std::string modelCountsCaption(std::size_t freeCount, std::size_t paidCount);

} // namespace tessivar
