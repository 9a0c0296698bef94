// The two text comparisons of the settings lists: names ordered by code point
// after canonical composition (case-sensitive, the same in every locale, so
// "Zeta" comes before "alpha"), and searches that find a text anywhere in
// another without regard to letter case, untrimmed.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessivar {

// The key under which a name sorts: its canonically composed UTF-8, whose
// bytes compare in code-point order.
std::string nameSortKey(std::string_view name);

// Whether text holds search, ignoring case; an empty search is found in
// every text.
bool containsIgnoringCase(std::string_view text, std::string_view search);

// The items in the order of their names' keys; items with equal names keep
// their order.
template <typename Item, typename Name> std::vector<Item> sortedByName(std::vector<Item> items, Name nameOf)
{
    std::vector<std::pair<std::string, Item>> keyed;
    keyed.reserve(items.size());
    for (Item& item : items)
        keyed.emplace_back(nameSortKey(nameOf(item)), std::move(item));
    std::stable_sort(
        keyed.begin(), keyed.end(), [](const auto& left, const auto& right) { return left.first < right.first; });
    items.clear();
    for (auto& [key, item] : keyed)
        items.push_back(std::move(item));
    return items;
}

} // namespace tessivar
