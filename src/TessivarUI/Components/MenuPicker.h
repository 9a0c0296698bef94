// A pop-up menu of fixed choices, each a label and the value it stands for
// (the auto-stop timeout, the history's retention). A value that matches no
// choice shows none as chosen; the stored value stays as it is until the user
// picks one.
#pragma once

#include <QComboBox>

#include <optional>
#include <string>
#include <vector>

namespace tessivar {

class MenuPicker : public QComboBox {
    Q_OBJECT
public:
    struct Choice {
        std::string label; // a fixed text of the product
        double value;
    };

    explicit MenuPicker(std::vector<Choice> choices, QWidget* parent = nullptr);

    // Shows the value's choice, or none, without announcing a pick.
    void showValue(double value);
    // The chosen value; nothing while no choice is shown.
    std::optional<double> shownValue() const;

signals:
    // The user picked a choice.
    void picked(double value);

private:
    std::vector<Choice> m_choices;
};

} // namespace tessivar
