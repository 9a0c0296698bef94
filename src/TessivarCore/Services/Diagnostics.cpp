#include "TessivarCore/Services/Diagnostics.h"

#include "Platform/Base/Log.h"

#include <cstdio>
#include <mutex>

namespace tessivar {

void printDiagnostic(std::string_view category, std::string_view line)
{
    static std::mutex outputMutex;
    {
        std::lock_guard lock(outputMutex);
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    platform::writeLog(platform::LogLevel::info, "com.tessivar.core", category, line);
}

} // namespace tessivar
