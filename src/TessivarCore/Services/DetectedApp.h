// The application in front, as a dictation is attributed to it and as per-app
// rules name it.
#pragma once

#include <QImage>

#include <optional>
#include <string>

namespace tessivar {

struct DetectedApp {
    std::string bundleId;
    std::string name;
    std::optional<QImage> icon;

    const std::string& id() const { return bundleId; }
};

} // namespace tessivar
