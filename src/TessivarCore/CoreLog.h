// The application core's loggers: the subsystem "com.tessivar.core", the class
// as category, and every line echoed on standard output, as the core has always
// reported itself. A tag ("[OAuth] "), when given, begins every line.
#pragma once

#include <string>
#include <string_view>

#include "Platform/Base/Logger.h"

namespace tessivar {

inline platform::Logger coreLogger(std::string_view category, std::string_view tag = {})
{
    return platform::Logger(
        "com.tessivar.core", std::string(category), std::string(tag), platform::Logger::Echo::standardOutput);
}

} // namespace tessivar
