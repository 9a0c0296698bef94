// A system-wide keyboard shortcut: pressed anywhere on the desktop, it calls its
// handler on the main thread once per press, never for auto-repeat.
#pragma once

#include "Platform/Desktop/KeyCombination.h"

#include <functional>
#include <optional>
#include <span>

namespace platform {

class GlobalShortcut {
public:
    using PressHandler = std::function<void()>;

    virtual ~GlobalShortcut() = default;

    // Binds the first of the candidates that the desktop grants, replacing any
    // earlier binding, and answers it; none when every candidate is refused.
    virtual std::optional<KeyCombination> bind(std::span<const KeyCombination> candidates, PressHandler onPress) = 0;
    virtual void unbind() = 0;
    // The candidate that bind would take now, the binding already held among
    // them, without changing any binding; none when every one is refused.
    virtual std::optional<KeyCombination> firstAvailable(std::span<const KeyCombination> candidates) = 0;
    // The keys really held by the binding, for the interface to show.
    virtual std::optional<KeyCombination> boundCombination() const = 0;
};

} // namespace platform
