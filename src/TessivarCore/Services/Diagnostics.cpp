#include "TessivarCore/Services/Diagnostics.h"

#include "TessivarCore/CoreLog.h"

namespace tessivar {

void printDiagnostic(std::string_view category, std::string_view line)
{
    coreLog(platform::LogLevel::info, category, line);
}

std::string describeFailure(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "Unknown error";
    }
}

} // namespace tessivar
