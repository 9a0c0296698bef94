// The application core's diagnostic lines: one line per event, prefixed by
// the type in brackets ("[AppState] ..."), on standard output and in the
// system log under the subsystem "com.tessivar.core" with the type as category.
// Standard output may end in the journal too (a desktop session often sends it
// there), so it gets the journal's form, with private words hidden.
#pragma once

#include <string_view>

#include "Platform/Base/Log.h"
#include "TessivarCore/Console.h"

namespace tessivar {

inline void coreLog(platform::LogLevel level, std::string_view category, std::string_view message)
{
    platform::writeLog(level, "com.tessivar.core", category, message);
    printLine(platform::journalForm(message));
}

inline void coreLog(std::string_view category, std::string_view message)
{
    coreLog(platform::LogLevel::info, category, message);
}

} // namespace tessivar
