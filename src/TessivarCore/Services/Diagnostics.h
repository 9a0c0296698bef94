// The description of a caught failure, for the line that reports it.
#pragma once

#include <exception>
#include <string>

namespace tessivar {

// The description of a caught failure: what() of a std::exception, else "Unknown error".
std::string describeFailure(std::exception_ptr failure);

} // namespace tessivar
