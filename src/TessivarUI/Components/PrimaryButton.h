// The prominent button of a page: white text on the brand blue, in the large
// control size. It takes the keyboard focus, shows a focus ring, and presses
// with Space as well as with the pointer.
#pragma once

#include <QPushButton>

#include <string>
#include <string_view>

namespace tessivar {

class PrimaryButton : public QPushButton {
    Q_OBJECT
public:
    // horizontalPadding: points on each side of the label.
    explicit PrimaryButton(std::string_view text, int horizontalPadding = 20, QWidget* parent = nullptr);

    // A system symbol drawn before the text, in the text's white; empty for none.
    void setSymbol(std::string symbol);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int symbolWidth() const;

    int m_horizontalPadding;
    std::string m_symbol;
};

} // namespace tessivar
