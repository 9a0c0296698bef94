// A labelled part of a view that the user opens and closes: a chevron and the
// label's button, then the content while it is open. It starts closed. The
// label is the product's own text; the content is the caller's.
#pragma once

#include <QWidget>

#include <string>
#include <string_view>

#include "TessivarUI/Components/SecondaryButton.h"

class QVBoxLayout;

namespace tessivar {

class SymbolLabel;

class DisclosureGroup : public QWidget {
    Q_OBJECT
public:
    // look: the label button's look (tone, size and symbol).
    DisclosureGroup(std::string_view label, SecondaryButton::Look look, QWidget* parent = nullptr);

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    SecondaryButton* labelButton() const { return m_label; }
    // Shown while open; the group takes it.
    void addContent(QWidget* content);
    QVBoxLayout* contentLayout() const { return m_contentLayout; }

private:
    SymbolLabel* m_chevron;
    SecondaryButton* m_label;
    QWidget* m_content;
    QVBoxLayout* m_contentLayout;
    bool m_expanded = false;
};

} // namespace tessivar
