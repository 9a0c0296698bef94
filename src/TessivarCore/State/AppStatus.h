// The live status of the application, shown by the popover.
#pragma once

namespace tessivar {

enum class AppStatus { idle, recording, processing, error };

} // namespace tessivar
