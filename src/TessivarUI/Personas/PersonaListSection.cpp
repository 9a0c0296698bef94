/*
 * Builds a scrolling column of persona rows and keeps it in step with the application state. A
 * change of the personas replaces the rows, while a change of the default only moves the mark. A
 * click on a mark writes the new default to the state, and the mark follows from the observer that
 * hears it. The height is fitted afterwards from the rows' layout.
 */
#include "TessivarUI/Personas/PersonaListSection.h"

#include "TessivarUI/Components/ScrollBars.h"
#include "TessivarUI/Components/TextLabel.h"
#include "TessivarUI/Components/Typography.h"
#include "TessivarUI/Personas/PersonaListModel.h"
#include "TessivarUI/Personas/PersonaRow.h"
#include "TessivarUI/Personas/PersonasViewPieces.h"

#include <QBoxLayout>
#include <QScrollArea>

namespace tessivar {
namespace {

constexpr int rowSpacing = 8;

} // namespace

PersonaListSection::PersonaListSection(AppState& appState, Actions actions, QWidget* parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_actions(std::move(actions))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(sectionSpacing);
    column->addWidget(new TextLabel("Default persona", systemFont(subheadlineSize, FontWeight::medium), Tone::primary));
    m_unreadable
        = new SymbolText("exclamationmark.triangle.fill", Tone::orange, unreadablePersonasMessage, Tone::secondary);
    m_unreadable->setVisible(m_appState.hasUnreadablePersonas());
    column->addWidget(m_unreadable);

    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->viewport()->setAutoFillBackground(false);
    useThinScrollBars(m_scrollArea);
    m_list = new QWidget;
    m_list->setAutoFillBackground(false);
    m_rowsLayout = new QVBoxLayout(m_list);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(rowSpacing);
    m_rowsLayout->addStretch();
    // QScrollArea::setWidget turns the widget's background filling on, so switching it off has to
    // come after this call.
    m_scrollArea->setWidget(m_list);
    // The list shows the section's panel through it, not the window.
    m_list->setAutoFillBackground(false);
    column->addWidget(m_scrollArea);
    padAsFormRow(this);

    // Observers hear a value before it is stored: they take the one they are given.
    m_subscriptions.push_back(
        m_appState.allPersonas.subscribe([this](const auto& personas) { rebuildRows(personas); }));
    m_subscriptions.push_back(
        m_appState.selectedPersonaId.observe([this](const auto& selected) { refreshMarks(selected); }));
}

void PersonaListSection::rebuildRows(const std::vector<Persona>& personas)
{
    for (PersonaRow* row : m_rows) {
        row->hide();
        // Deletion waits for the event loop because a click on a row's delete button can lead here
        // while that row's handler and its captured persona are still in use.
        row->deleteLater();
    }
    m_rows.clear();
    auto add = [this](std::optional<Persona> persona, PersonaRow::Actions actions) {
        auto* row = new PersonaRow(std::move(persona), std::move(actions), m_list);
        // Rows on their way out may still sit in the layout, so a new row goes in at its own
        // index, ahead of them and of the stretch.
        m_rowsLayout->insertWidget(static_cast<int>(m_rows.size()), row);
        m_rows.push_back(row);
    };
    add(std::nullopt, { [this] { m_appState.selectedPersonaId = std::nullopt; }, nullptr, nullptr });
    // The actions hold copies, since the vector is only lent for this call. Built-in personas get
    // edit and remove too, but their rows make no buttons to run them.
    for (const Persona& persona : personas) {
        add(persona,
            { [this, id = persona.id] { m_appState.selectedPersonaId = id; },
                [this, persona] { m_actions.edit(persona); }, [this, persona] { m_actions.remove(persona); } });
    }
    m_unreadable->setVisible(m_appState.hasUnreadablePersonas());
    refreshMarks(m_appState.selectedPersonaId.get());
    m_fit.request();
}

void PersonaListSection::refreshMarks(const std::optional<std::string>& selected)
{
    for (PersonaRow* row : m_rows)
        row->setMarked(row->persona() ? isPersonaMarked(selected, *row->persona()) : isNoPersonaMarked(selected));
}

// The "No persona" row has no identifier and is passed over; an unknown identifier gives null. The
// pointer is good only until the next rebuild.
PersonaRow* PersonaListSection::rowOf(const std::string& personaId) const
{
    for (PersonaRow* row : m_rows) {
        if (row->persona() && row->persona()->id == personaId)
            return row;
    }
    return nullptr;
}

void PersonaListSection::fitListHeight()
{
    // The list takes the height of its rows, up to the maximum, and scrolls beyond.
    const int width = std::max(1, m_scrollArea->viewport()->width());
    // Wrapped instructions make the height depend on the width. Rows that need 520 give an area
    // 400 high that scrolls; rows that need 180 give 180.
    const int natural = m_rowsLayout->hasHeightForWidth() ? m_rowsLayout->totalHeightForWidth(width)
                                                          : m_rowsLayout->totalSizeHint().height();
    m_scrollArea->setFixedHeight(std::min(natural, listMaximumHeight));
}

void PersonaListSection::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A new width can rewrap the instructions, so the height is worked out again.
    fitListHeight();
}

} // namespace tessivar
