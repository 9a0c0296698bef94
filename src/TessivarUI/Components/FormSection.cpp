/*
 * Puts rows into one outlined card and keeps a hairline between those that are showing. The
 * section watches its rows through an event filter and works out the hairlines anew when one is
 * shown or hidden.
 */
#include "TessivarUI/Components/FormSection.h"

#include "TessivarUI/Components/Card.h"
#include "TessivarUI/Components/Divider.h"
#include "TessivarUI/Components/TextLabel.h"
#include "TessivarUI/Components/Typography.h"

#include <QEvent>
#include <QVBoxLayout>

namespace tessivar {
namespace {

constexpr int titleInset = 10;
constexpr int rowInset = 10;
constexpr double titleSize = 13;

Card::Look panelLook()
{
    // No tone is given, so the card fills with the material at its full strength.
    return { std::nullopt, 1.0, 8, true };
}

} // namespace

FormSection::FormSection(std::string_view title, QWidget* parent)
    : QWidget(parent)
    , m_panel(new Card(panelLook()))
    , m_rows(new QVBoxLayout(m_panel))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    if (!title.empty()) {
        m_title = new TextLabel(title, systemFont(titleSize, FontWeight::semibold), Tone::primary);
        m_title->setContentsMargins(titleInset, 0, titleInset, 0);
        column->addWidget(m_title);
    }
    m_rows->setContentsMargins(rowInset, 2, rowInset, 2);
    m_rows->setSpacing(0);
    column->addWidget(m_panel);
}

void FormSection::addRow(QWidget* row)
{
    // The first row gets no hairline, so there is always one divider fewer than rows.
    if (!m_rowWidgets.empty()) {
        auto* divider = new Divider;
        m_rows->addWidget(divider);
        m_dividers.push_back(divider);
    }
    m_rows->addWidget(row);
    m_rowWidgets.push_back(row);
    row->installEventFilter(this);
    updateDividers();
}

bool FormSection::eventFilter(QObject* watched, QEvent* event)
{
    // These events report a row's own showing or hiding, even while the section itself is not on
    // screen.
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)
        updateDividers();
    return QWidget::eventFilter(watched, event);
}

// A hairline shows when its row is shown and some row above it is too. With rows A, B and C and B
// hidden, the one above B goes and the one above C stays; with only A hidden, B has none and C
// keeps its own.
void FormSection::updateDividers()
{
    bool rowAbove = false;
    for (std::size_t index = 0; index < m_rowWidgets.size(); ++index) {
        // isHidden() looks at the row's own state alone. isVisible() would be false for each row
        // once the panel is hidden, and the panel could then never come back.
        const bool shown = !m_rowWidgets[index]->isHidden();
        if (index > 0)
            m_dividers[index - 1]->setVisible(shown && rowAbove);
        rowAbove = rowAbove || shown;
    }
    // A section whose rows are all hidden hides its panel too.
    m_panel->setVisible(rowAbove);
}

} // namespace tessivar
