// The body of a settings page: its form sections one under the other, with
// room between them, in a column that scrolls when the window is too short.
#pragma once

#include <QScrollArea>

class QVBoxLayout;

namespace tessivar {

class FormSection;

class GroupedForm : public QScrollArea {
    Q_OBJECT
public:
    explicit GroupedForm(QWidget* parent = nullptr);

    // Adds a section below the others; the form takes it.
    void addSection(FormSection* section);
    // Adds any other part below the sections (a button, say).
    void addWidget(QWidget* widget, Qt::Alignment alignment = {});

private:
    QVBoxLayout* m_column;
};

} // namespace tessivar
