// The applications on the desktop: which one is in front, which ones run, and a
// call on the main thread whenever another one comes to the front.
#pragma once

#include "Platform/Desktop/RunningApplication.h"

#include <functional>
#include <optional>
#include <vector>

namespace platform {

class Workspace {
public:
    using ActivationHandler = std::function<void()>;

    virtual ~Workspace() = default;

    virtual std::optional<RunningApplication> frontmostApplication() = 0;
    // One entry per application, however many windows it has.
    virtual std::vector<RunningApplication> runningApplications() = 0;
    virtual void setActivationHandler(ActivationHandler handler) = 0;
};

} // namespace platform
