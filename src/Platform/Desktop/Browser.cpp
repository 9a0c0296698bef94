/*
 * Parses the address strictly, so a malformed one is not repaired before opening.
 */
#include "Platform/Desktop/Browser.h"

#include <QDesktopServices>
#include <QUrl>

namespace platform {

bool openInBrowser(const std::string& url)
{
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(url), QUrl::StrictMode));
}

} // namespace platform
