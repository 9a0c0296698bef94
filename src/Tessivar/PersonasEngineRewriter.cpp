#include "Tessivar/PersonasEngineRewriter.h"

#include "TessivarCore/CoreLog.h"

namespace tessivar {
namespace {

// Until the personas engine is part of the build, every persona leaves the text as it is.
class UnchangedText final : public PersonaRewriter {
public:
    QCoro::Task<std::string> rewrite(std::string text, Persona persona) override
    {
        coreLog("TessivarAppDelegate",
            "[TessivarAppDelegate] Personas are not part of this build: " + persona.name + " is not applied");
        co_return text;
    }
};

} // namespace

std::unique_ptr<PersonaRewriter> makePersonaRewriter()
{
    return std::make_unique<UnchangedText>();
}

} // namespace tessivar
