// The two text comparisons of the settings lists: names ordered by code point
// after canonical composition (case-sensitive, the same in every locale, so
// "Zeta" comes before "alpha"), and searches that find a text anywhere in
// another without regard to letter case, untrimmed.
#pragma once

#include <string>
#include <string_view>

namespace tessivar {

// The key under which a name sorts: its canonically composed UTF-8, whose
// bytes compare in code-point order.
std::string nameSortKey(std::string_view name);

// Whether text holds search, ignoring case; an empty search is found in
// every text.
bool containsIgnoringCase(std::string_view text, std::string_view search);

} // namespace tessivar
