// A search field: the magnifying glass, a borderless text field with a
// placeholder, and a clear button that shows only while there is text, in a
// rounded group on a faint grey fill.
#pragma once

#include <QWidget>

#include <string_view>

class QLineEdit;

namespace tessivar {

class SecondaryButton;

class SearchField : public QWidget {
    Q_OBJECT
public:
    explicit SearchField(std::string_view placeholder, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);

    QLineEdit* lineEdit() const { return m_edit; }
    SecondaryButton* clearButton() const { return m_clear; }

signals:
    void textChanged(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showPlaceholderTone();

    QLineEdit* m_edit;
    SecondaryButton* m_clear;
};

} // namespace tessivar
