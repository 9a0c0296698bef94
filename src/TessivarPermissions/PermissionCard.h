// What the three permission pages share: the symbol that turns green and
// grows a little once access is granted, the title and explanation, and
// below them either "Access granted" or the card's request area, whose
// prominent button is disabled while a request runs.
#pragma once

#include <QPropertyAnimation>
#include <QWidget>

#include <string_view>

class QVBoxLayout;

namespace tessivar {

class PrimaryButton;
class SymbolLabel;
class TextLabel;

class PermissionCard : public QWidget {
    Q_OBJECT
public:
    struct Texts {
        std::string_view symbol;
        std::string_view title;
        std::string_view explanation;
        std::string_view button;
    };

    bool isGranted() const { return m_granted; }
    bool isRequesting() const { return m_requesting; }
    PrimaryButton* requestButton() const { return m_button; }
    QWidget* grantedLabel() const { return m_grantedLabel; }

protected:
    PermissionCard(Texts texts, QWidget* parent);

    // Not visible yet: the symbol takes its look at once.
    void setGranted(bool granted);
    void setRequesting(bool requesting);
    // What the card shows under the button; requestingChanged() keeps it current.
    QVBoxLayout* requestArea() const { return m_requestArea; }
    // Above the granted label or the request area.
    void insertBanner(QWidget* banner);
    virtual void requestingChanged() { }

private:
    void refresh();

    bool m_granted = false;
    bool m_requesting = false;
    SymbolLabel* m_symbol;
    QVBoxLayout* m_column;
    QWidget* m_grantedLabel;
    QWidget* m_requestHolder;
    QVBoxLayout* m_requestArea;
    PrimaryButton* m_button;
    QPropertyAnimation m_grow;
};

} // namespace tessivar
