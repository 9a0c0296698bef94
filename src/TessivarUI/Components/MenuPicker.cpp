/*
 * Fills a combo box from m_choices in order, so an item's index is also its place in that list.
 * The program sets the choice through showValue(), and the user's picks come out as picked().
 */
#include "TessivarUI/Components/MenuPicker.h"

#include "TessivarUI/Components/TextLabel.h"
#include "TessivarUI/Components/Typography.h"

#include <QSignalBlocker>

namespace tessivar {

MenuPicker::MenuPicker(std::vector<Choice> choices, QWidget* parent)
    : QComboBox(parent)
    , m_choices(std::move(choices))
{
    setFont(systemFont(13));
    setFocusPolicy(Qt::StrongFocus);
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (const Choice& choice : m_choices)
        addItem(productText(choice.label), choice.value);
    // Qt sends activated only for the user's own choice, also when it is the one already shown.
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && static_cast<std::size_t>(index) < m_choices.size())
            emit picked(m_choices[static_cast<std::size_t>(index)].value);
    });
}

void MenuPicker::showValue(double value)
{
    const QSignalBlocker quiet(this);
    // An index of -1 leaves the box with no choice. Values are compared exactly, and if two
    // choices share a value the last one is shown.
    int found = -1;
    for (std::size_t index = 0; index < m_choices.size(); ++index) {
        if (m_choices[index].value == value)
            found = static_cast<int>(index);
    }
    setCurrentIndex(found);
}

std::optional<double> MenuPicker::shownValue() const
{
    const int index = currentIndex();
    if (index < 0)
        return std::nullopt;
    return m_choices[static_cast<std::size_t>(index)].value;
}

} // namespace tessivar
