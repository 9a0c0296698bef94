// The application core's one-line diagnostics: each goes to standard output, as
// the core has always reported itself, and to the log under the service's category.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace tessivar {

void printDiagnostic(std::string_view category, std::string_view line);

// The description of a caught failure: what() of a std::exception, else "Unknown error".
std::string describeFailure(std::exception_ptr failure);

} // namespace tessivar
