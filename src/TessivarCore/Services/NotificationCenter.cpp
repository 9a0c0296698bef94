#include "TessivarCore/Services/NotificationCenter.h"

namespace tessivar {

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

void NotificationCenter::post(std::string_view name)
{
    emit posted(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
}

} // namespace tessivar
