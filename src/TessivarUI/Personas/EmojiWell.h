// The emoji of a persona in its editor: a 56 x 44 well that shows the emoji,
// or a smiling face while there is none. A click, Space or Return opens the
// emoji chooser; while the well has the focus, typed and pasted characters go
// into the emoji too, and Backspace takes the last one away. The editor
// decides what the emoji keeps.
#pragma once

#include <QAbstractButton>

#include <string>

namespace tessivar {

class EmojiWell : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr QSize size { 56, 44 };
    static constexpr std::string_view placeholder = "\U0001F600";

    explicit EmojiWell(QWidget* parent = nullptr);

    void setEmoji(const std::string& emoji);

    QSize sizeHint() const override;

signals:
    // Characters typed, pasted or chosen, to add after the emoji.
    void entered(const QString& characters);
    void backspacePressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
};

} // namespace tessivar
