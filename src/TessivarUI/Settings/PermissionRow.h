// One permission on the Permissions page: its name and symbol, then a green
// "Granted" mark or a "Grant" button that runs the request, and an optional
// line of help below.
#pragma once

#include <QWidget>

#include <functional>
#include <string_view>

namespace tessivar {

class SecondaryButton;

class PermissionRow : public QWidget {
    Q_OBJECT
public:
    PermissionRow(std::string_view title, std::string_view symbol, std::string_view helpText,
        std::function<void()> requestAction, QWidget* parent = nullptr);

    void setGranted(bool granted);
    bool isGranted() const { return m_granted; }
    SecondaryButton* grantButton() const { return m_grant; }

private:
    QWidget* m_grantedMark;
    SecondaryButton* m_grant;
    bool m_granted = false;
};

} // namespace tessivar
