/*
 * Resolves the hub's base address and builds listing and file addresses from it. Each builder asks
 * for the base anew, so a change of override or environment shows in the next address, while
 * addresses already built keep the old one. The stored override is shared by the whole process and
 * guarded by a mutex.
 */
#include "Orvanta/Hub/ModelRegistry.h"

#include <cstdlib>
#include <mutex>

#include <fmt/format.h>

#include "Orvanta/Foundation/AppLogger.h"
#include "Platform/Base/ProxyEnvironment.h"

namespace orvanta {
namespace {

// Held for every read and write of storedOverride.
std::mutex overrideMutex;
std::optional<std::string> storedOverride;

const AppLogger& logger()
{
    static const AppLogger instance("ModelRegistry");
    return instance;
}

std::optional<std::string> environmentValue(const char* name)
{
    const char* value = std::getenv(name);
    // Copied at once, since a later change to the environment may invalidate the pointer from
    // getenv. Null means unset; a variable set to nothing still counts as a value.
    return value ? std::optional<std::string>(value) : std::nullopt;
}

std::optional<std::string> overrideValue()
{
    std::lock_guard lock(overrideMutex);
    if (storedOverride)
        return storedOverride;
    if (auto value = environmentValue("REGISTRY_URL"))
        return value;
    return environmentValue("MODEL_REGISTRY_URL");
}

std::string checkedURL(std::string text)
{
    // Parsed only as a test; the text itself is returned unchanged.
    if (!platform::parseURL(text))
        throw ModelRegistry::Error(std::move(text));
    return text;
}

} // namespace

ModelRegistry::Error::Error(std::string text)
    : KindedError(Kind::invalidURL, "Invalid URL construction: " + text, text)
{
}

std::string ModelRegistry::baseURL()
{
    return overrideValue().value_or(std::string(builtInOrigin));
}

void ModelRegistry::setBaseURL(std::string url)
{
    std::lock_guard lock(overrideMutex);
    storedOverride = std::move(url);
}

bool ModelRegistry::usesBuiltInOrigin()
{
    // Asks whether an override exists, not what it says: storing the built-in origin itself still
    // gives false.
    return !overrideValue().has_value();
}

std::string ModelRegistry::apiModels(std::string_view repository, std::string_view path)
{
    return checkedURL(fmt::format("{}/api/models/{}/{}", baseURL(), repository, path));
}

std::string ModelRegistry::apiDatasets(std::string_view repository, std::string_view path)
{
    return checkedURL(fmt::format("{}/api/datasets/{}/{}", baseURL(), repository, path));
}

std::string ModelRegistry::resolveModel(std::string_view repository, std::string_view path)
{
    return checkedURL(fmt::format("{}/{}/resolve/main/{}", baseURL(), repository, path));
}

std::string ModelRegistry::resolveDataset(std::string_view repository, std::string_view path)
{
    return checkedURL(fmt::format("{}/datasets/{}/resolve/main/{}", baseURL(), repository, path));
}

std::string ModelRegistry::resolveDatasetBase(std::string_view repository)
{
    return fmt::format("{}/datasets/{}/resolve/main", baseURL(), repository);
}

std::optional<platform::ProxySettings> ModelRegistry::configureProxySettings()
{
    return platform::ProxyEnvironment::read(logger().platformLogger());
}

std::string ModelRegistry::redactedProxyValue(std::string_view value)
{
    return platform::ProxyEnvironment::redacted(value);
}

} // namespace orvanta
