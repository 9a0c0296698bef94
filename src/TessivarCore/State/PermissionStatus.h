// The state of one system permission, as the permission manager publishes it.
#pragma once

namespace tessivar {

enum class PermissionStatus { notDetermined, authorized, denied, restricted };

} // namespace tessivar
