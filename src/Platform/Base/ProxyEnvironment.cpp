/*
 * Reads two environment variables and turns each into a host and port, or into nothing when it is
 * unset or unusable. The two are judged apart, so a bad value for one leaves the other in force. A
 * rejected value passes through redacted() before it is logged.
 */
#include "Platform/Base/ProxyEnvironment.h"

#include <cstdlib>

#include <fmt/format.h>

namespace platform {
namespace {

std::optional<ProxyServer> proxyNamedBy(const char* variable, std::string_view type, const Logger& logger)
{
    const char* value = std::getenv(variable);
    if (!value)
        return std::nullopt;
    const auto parts = parseURL(value);
    if (!parts || parts->host.empty() || !parts->port) {
        logger.error(fmt::format("Invalid {} proxy URL: {}", type, ProxyEnvironment::redacted(value)));
        return std::nullopt;
    }
    logger.info(fmt::format("Configured {} proxy: {}:{}", type, parts->host, *parts->port));
    return ProxyServer { parts->host, *parts->port };
}

} // namespace

std::optional<ProxySettings> ProxyEnvironment::read(const Logger& logger)
{
    ProxySettings settings;
    settings.https = proxyNamedBy("https_proxy", "HTTPS", logger);
    settings.http = proxyNamedBy("http_proxy", "HTTP", logger);
    if (!settings.https && !settings.http)
        return std::nullopt;
    return settings;
}

std::string ProxyEnvironment::redacted(std::string_view value)
{
    const size_t schemeEnd = value.find("://");
    const size_t authorityStart = schemeEnd == std::string_view::npos ? 0 : schemeEnd + 3;
    // Keeps the search for '@' to the part before the path, so an '@' further on is left alone.
    // Without a path this is npos, and substr() stops at the end of the value.
    const size_t authorityEnd = value.find_first_of("/?#", authorityStart);
    const std::string_view authority = value.substr(authorityStart, authorityEnd - authorityStart);
    // The last '@' ends the login, even if the password holds one too. "user:pw@proxy:8080" has no
    // scheme, so the start is 0, the '@' is at 7 and the result is "proxy:8080".
    const size_t at = authority.rfind('@');
    if (at == std::string_view::npos)
        return std::string(value);
    return std::string(value.substr(0, authorityStart)) + std::string(value.substr(authorityStart + at + 1));
}

} // namespace platform
