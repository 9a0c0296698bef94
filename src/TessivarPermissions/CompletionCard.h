// The last page: all set, the shortcut to press, and "Open Tessivar", which
// finishes the onboarding.
#pragma once

#include <QWidget>

#include <functional>
#include <optional>

#include "Platform/Desktop/KeyCombination.h"

namespace tessivar {

class PrimaryButton;

class CompletionCard : public QWidget {
    Q_OBJECT
public:
    CompletionCard(
        std::optional<platform::KeyCombination> shortcut, std::function<void()> onComplete, QWidget* parent = nullptr);

    PrimaryButton* openButton() const { return m_open; }
    QString shortcutText() const;

private:
    std::function<void()> m_onComplete;
    PrimaryButton* m_open;
    QWidget* m_shortcutBox;
};

} // namespace tessivar
