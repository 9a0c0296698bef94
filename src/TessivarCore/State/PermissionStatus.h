// The state of one system permission, as the permission manager publishes it.
#pragma once

#include <string_view>

namespace tessivar {

enum class PermissionStatus { notDetermined, authorized, denied, restricted };

constexpr std::string_view caseName(PermissionStatus status)
{
    switch (status) {
    case PermissionStatus::notDetermined: return "notDetermined";
    case PermissionStatus::authorized: return "authorized";
    case PermissionStatus::denied: return "denied";
    case PermissionStatus::restricted: return "restricted";
    }
    return "notDetermined";
}

} // namespace tessivar
