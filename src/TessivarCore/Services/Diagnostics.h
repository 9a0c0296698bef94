// The application core's one-line diagnostics: each goes to standard output, as
// the core has always reported itself, and to the log under the service's category.
#pragma once

#include <string_view>

namespace tessivar {

void printDiagnostic(std::string_view category, std::string_view line);

} // namespace tessivar
