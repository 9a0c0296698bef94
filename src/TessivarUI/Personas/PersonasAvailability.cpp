/*
 * Works out availability first and derives the hint from it, so the two cannot contradict each
 * other.
 */
#include "TessivarUI/Personas/PersonasAvailability.h"

namespace tessivar {

std::string effectiveProviderId(const std::optional<std::string>& storedProviderId)
{
    return storedProviderId.value_or(std::string(onDeviceProviderId));
}

bool isOpenRouterChosen(const std::optional<std::string>& storedProviderId)
{
    return storedProviderId == openRouterProviderId;
}

bool isPersonasAvailable(const PersonasAvailabilityInputs& inputs)
{
    if (isOpenRouterChosen(inputs.providerId))
        return inputs.openRouterConnected;
    // Any provider other than OpenRouter, an unknown identifier included, is judged by the
    // on-device model.
    return inputs.onDeviceModelReady;
}

EnablePersonasHint enablePersonasHint(const PersonasAvailabilityInputs& inputs)
{
    if (isPersonasAvailable(inputs))
        return EnablePersonasHint::description;
    // From here on personas are unavailable, so the provider alone picks the hint.
    if (isOpenRouterChosen(inputs.providerId))
        return EnablePersonasHint::connectOpenRouter;
    return EnablePersonasHint::onDeviceModelMissing;
}

} // namespace tessivar
