// Random (version 4) UUIDs in their upper-case hyphenated text form.
#pragma once

#include <string>

namespace platform {

std::string randomUuid();

} // namespace platform
