// Whether an address names this machine only: the host "localhost", an IPv4
// address in 127.0.0.0/8, or the IPv6 address ::1. Plain HTTP is allowed to
// such addresses alone, since nothing on them crosses a network.
#pragma once

#include <string_view>

namespace tessivar {

bool isLoopbackHost(std::string_view host);
// An http or https URL whose host is a loopback one.
bool isLoopbackURL(std::string_view url);

} // namespace tessivar
