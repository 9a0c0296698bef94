// A small capsule of text in the brand blue on a faint blue ground: the
// persona that rewrote a transcript. The text is shown as it is.
#pragma once

#include <QWidget>

#include <string_view>

namespace tessivar {

class Badge : public QWidget {
    Q_OBJECT
public:
    explicit Badge(std::string_view text, QWidget* parent = nullptr);

    void setText(std::string_view text);
    QString text() const { return m_text; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};

} // namespace tessivar
