/*
 * Decides from the text of a host or URL alone, without a name lookup, whether it points at this
 * machine.
 */
#include "TessivarCore/Rewriting/OpenRouter/LoopbackAddress.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <string>

#include "Platform/Base/URLRequest.h"

namespace tessivar {

bool isLoopbackHost(std::string_view host)
{
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    if (host == "localhost")
        return true;
    const std::string text(host);
    in_addr ipv4 {};
    if (::inet_pton(AF_INET, text.c_str(), &ipv4) == 1)
        return (ntohl(ipv4.s_addr) >> 24) == 127;
    in6_addr ipv6 {};
    return ::inet_pton(AF_INET6, text.c_str(), &ipv6) == 1 && IN6_IS_ADDR_LOOPBACK(&ipv6);
}

bool isLoopbackURL(std::string_view url)
{
    const auto parts = platform::parseURL(url);
    return parts && (parts->scheme == "http" || parts->scheme == "https") && isLoopbackHost(parts->host);
}

} // namespace tessivar
