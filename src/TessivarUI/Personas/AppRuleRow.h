// One per-app rule in the app-specific personas section: the application's
// icon and name, the persona its dictations get, and the edit and delete
// buttons, whose actions the section decides.
#pragma once

#include <QWidget>

#include <functional>
#include <span>

#include "TessivarCore/State/AppRule.h"
#include "TessivarCore/State/Persona.h"

namespace tessivar {

class SecondaryButton;

class AppRuleRow : public QWidget {
    Q_OBJECT
public:
    AppRuleRow(AppRule rule, std::span<const Persona> personas, std::function<void()> onEdit,
        std::function<void()> onDelete, QWidget* parent = nullptr);

    const AppRule& rule() const { return m_rule; }
    SecondaryButton* editButton() const { return m_edit; }
    SecondaryButton* deleteButton() const { return m_delete; }
    // The persona line as shown, without the arrow.
    const QString& personaText() const { return m_personaText; }

private:
    QWidget* personaLine(std::span<const Persona> personas);

    AppRule m_rule;
    QString m_personaText;
    SecondaryButton* m_edit;
    SecondaryButton* m_delete;
};

} // namespace tessivar
