/*
 * Draws the switch for app detection and the rule list from the application state, and sends the
 * user's changes back to it. The state's observers ask m_redraw for a refresh, which sets what is
 * visible and builds the rows anew, so a click handler changes the state and leaves the widgets to
 * the redraw. Adding, editing and confirming a deletion go out through the Actions callbacks.
 */
#include "TessivarUI/Personas/AppSpecificPersonasSection.h"

#include "TessivarUI/Components/Divider.h"
#include "TessivarUI/Components/ScrollingList.h"
#include "TessivarUI/Components/SecondaryButton.h"
#include "TessivarUI/Components/Switch.h"
#include "TessivarUI/Components/TextLabel.h"
#include "TessivarUI/Personas/AppRuleRow.h"
#include "TessivarUI/Personas/AppRuleRows.h"
#include "TessivarUI/Personas/SheetFonts.h"

#include <QBoxLayout>

namespace tessivar {
namespace {

constexpr int rowSpacing = 8;

// The margins need a holder widget, which also lets the divider and its space be hidden as one.
QWidget* paddedDivider()
{
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->addWidget(new Divider);
    return holder;
}

} // namespace

AppSpecificPersonasSection::AppSpecificPersonasSection(AppState& appState, Actions actions, QWidget* parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_actions(std::move(actions))
    , m_redraw(this, [this] { refresh(); })
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(buildHeader());
    column->addWidget(buildDetectionPart());
    // Generic in its argument because the three observed values have different types; the new
    // value is ignored, as refresh reads the state itself. m_subscriptions is declared after
    // m_redraw and so is destroyed before it.
    const auto redraw = [this](const auto&) { m_redraw.request(); };
    m_subscriptions.push_back(m_appState.useSmartAppDetection.observe(redraw));
    m_subscriptions.push_back(m_appState.appRules.observe(redraw));
    m_subscriptions.push_back(m_appState.allPersonas.observe(redraw));
    // The first fill, made directly once both parts are built, since refresh uses their widgets
    // unchecked.
    refresh();
}

QWidget* AppSpecificPersonasSection::buildHeader()
{
    auto* header = new QWidget;
    auto* layout = new QVBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(new TextLabel("App-specific personas", subheadlineFont(FontWeight::medium), Tone::primary));
    auto* toggleRow = new QHBoxLayout;
    auto* label = new TextLabel("Use different personas for different apps", subheadlineFont(), Tone::primary);
    toggleRow->addWidget(label, 1);
    m_switch = new Switch;
    m_switch->setAccessibleName(label->text());
    toggleRow->addWidget(m_switch);
    layout->addLayout(toggleRow);
    connect(m_switch, &QAbstractButton::toggled, this, [this](bool on) {
        // Writes just a real change, so a toggle that repeats the stored value, such as one caused
        // by refresh setting the switch, doesn't write it back.
        if (on != m_appState.useSmartAppDetection.get())
            m_appState.useSmartAppDetection = on;
    });
    return header;
}

QWidget* AppSpecificPersonasSection::buildDetectionPart()
{
    m_detectionPart = new QWidget;
    auto* layout = new QVBoxLayout(m_detectionPart);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* caption
        = new TextLabel("Tessivar remembers which persona you prefer for each app", captionFont(), Tone::secondary);
    caption->setWordWrap(true);
    layout->addWidget(caption);
    layout->addWidget(paddedDivider());
    m_addRule = new SecondaryButton("Add app rule", SecondaryButton::bordered(11));
    // The action is called unchecked, so the owner must set it; an empty std::function throws when
    // called.
    connect(m_addRule, &QPushButton::clicked, this, [this] { m_actions.addRule(); });
    layout->addWidget(m_addRule, 0, Qt::AlignLeft);
    m_unreadable = new TextLabel(unreadableAppRulesMessage, captionFont(), Tone::orange);
    m_unreadable->setWordWrap(true);
    layout->addWidget(m_unreadable);

    m_listDivider = paddedDivider();
    layout->addWidget(m_listDivider);
    m_list = new ScrollingList(rowSpacing, listHeightAtMost);
    layout->addWidget(m_list);
    return m_detectionPart;
}

void AppSpecificPersonasSection::refresh()
{
    const bool detecting = m_appState.useSmartAppDetection;
    m_switch->showValue(detecting);
    // Hiding this part hides all that is in it, so the visibility set on the warning, the divider
    // and the list takes effect while detection is on.
    m_detectionPart->setVisible(detecting);
    m_unreadable->setVisible(m_appState.hasUnreadableAppRules());
    refreshRows();
}

void AppSpecificPersonasSection::refreshRows()
{
    // The old rows go before the early return below, so that switching detection off or deleting
    // the last rule leaves none behind.
    m_list->clear();
    const auto& rules = m_appState.appRules.get();
    m_listDivider->setVisible(!rules.empty());
    m_list->setVisible(!rules.empty());
    if (rules.empty() || !m_appState.useSmartAppDetection)
        return;
    for (const AppRule& rule : rulesInDisplayOrder(rules)) {
        // Both callbacks hold a copy of the rule, because the loop's reference doesn't outlast the
        // loop and the state's list may change before a click.
        auto* row = new AppRuleRow(
            rule, m_appState.allPersonas.get(), [this, rule] { m_actions.editRule(applicationOfRule(rule)); },
            [this, rule] { removeRule(rule); });
        m_list->rows()->addWidget(row);
    }
    m_list->rows()->addStretch();
    // Fitted after the rows are in, because the height comes from them.
    m_list->fitHeight();
}

void AppSpecificPersonasSection::removeRule(const AppRule& rule)
{
    // The row goes away with the queued redraw, not under its own click.
    if (!m_appState.showAppRuleDeleteConfirmation) {
        // Changing the rules notifies the observer set up in the constructor, which queues the
        // redraw. The reference passed in points to the copy inside the row's callback, so the row
        // must last until this returns.
        m_appState.deleteAppRule(rule.id);
        return;
    }
    m_actions.confirmDeletion(rule);
}

std::vector<AppRuleRow*> AppSpecificPersonasSection::ruleRows() const
{
    return m_list->rowsOfType<AppRuleRow>();
}

} // namespace tessivar
