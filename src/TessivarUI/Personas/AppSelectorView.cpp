/*
 * Shows the running applications as clickable rows under a search field and hands the picked one
 * to a callback. Loading fills m_runningApps, and refreshList derives m_shown and the rows from it
 * and the search text, so typing filters what was last read without asking the desktop again. A
 * pick and a cancel leave through the two callbacks given at construction; the view closes nothing
 * itself.
 */
#include "TessivarUI/Personas/AppSelectorView.h"

#include "TessivarUI/Components/ModalSheet.h"
#include "TessivarUI/Components/RowButton.h"
#include "TessivarUI/Components/ScrollingList.h"
#include "TessivarUI/Components/SearchField.h"
#include "TessivarUI/Components/SecondaryButton.h"
#include "TessivarUI/Components/SymbolLabel.h"
#include "TessivarUI/Components/TextLabel.h"
#include "TessivarUI/Components/WrappedText.h"
#include "TessivarUI/Personas/AppIconView.h"
#include "TessivarUI/Personas/AppSelection.h"
#include "TessivarUI/Personas/SheetFonts.h"

#include <QBoxLayout>
#include <QLineEdit>

namespace tessivar {
namespace {

constexpr int sheetPadding = 20;
constexpr double iconSide = 32;
constexpr double fallbackSymbolSize = 24;

} // namespace

AppSelectorView::AppSelectorView(const AppState& appState, AppDetectionService& applications,
    std::function<void(DetectedApp)> onSelectApp, std::function<void()> onDismiss, QWidget* parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_applications(applications)
    , m_onSelectApp(std::move(onSelectApp))
    , m_onDismiss(std::move(onDismiss))
    , m_search(new SearchField("Search apps..."))
    , m_list(new ScrollingList(8, listHeightAtMost))
    , m_cancel(new SecondaryButton("Cancel", SecondaryButton::bordered(13)))
{
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(sheetPadding, sheetPadding, sheetPadding, sheetPadding);
    column->setSpacing(16);
    column->addWidget(new TextLabel("Select an app", headlineFont(), Tone::primary));
    m_search->lineEdit()->setAccessibleName(productText("Search apps"));
    column->addWidget(m_search);

    column->addWidget(m_list);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    column->addLayout(buttons);
    // The callbacks are called unchecked here and in the rows, so both must be set: an empty
    // std::function throws when called.
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_onDismiss(); });
    connect(m_search, &SearchField::textChanged, this, [this] { refreshList(); });
    // Comes last because it fills m_list and reads m_search, which must already exist.
    loadRunningApplications();
}

// The sheet keeps a callback that holds this view's address, so it must not cancel after the view
// is gone.
void AppSelectorView::answer(ModalSheet& sheet)
{
    sheet.onCancel = [this] { m_onDismiss(); };
}

void AppSelectorView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Read when it is made, so that the sheet opens at its size; again each later time it shows.
    if (m_shownBefore)
        loadRunningApplications();
    // The first show just sets this flag, as the constructor has already loaded the list; from the
    // second show on, the applications are read again.
    m_shownBefore = true;
}

void AppSelectorView::loadRunningApplications()
{
    const auto running = m_applications.runningApplications();
    m_runningApps
        = selectableApplications(running, { m_applications.ownBundleId(), m_applications.ownProcessIdentifier() });
    refreshList();
    // As tall as the whole list, so that the sheet keeps its size while a search narrows it.
    m_list->fitHeight();
    // Depends on the applications read, not on the matches: a search that finds nothing leaves an
    // empty list in place, while no applications at all hide it.
    m_list->setVisible(!m_runningApps.empty());
}

void AppSelectorView::refreshList()
{
    // Rows and m_shown are replaced together and in the same order, so row i belongs to
    // m_shown[i]. Anything that changes one must change the other.
    m_list->clear();
    m_shown = applicationsMatching(m_runningApps, m_search->text().toStdString());
    for (const DetectedApp& application : m_shown)
        m_list->rows()->addWidget(applicationRow(application));
    // The stretch takes up the spare height, so that a few matches stay at the top instead of
    // spreading over the list.
    m_list->rows()->addStretch();
}

RowButton* AppSelectorView::applicationRow(const DetectedApp& application)
{
    auto* row = new RowButton({ Tone::secondary, 0.05, 8, false }, 10);
    row->row()->setSpacing(12);
    row->row()->addWidget(new AppIconView(application.icon, iconSide, fallbackSymbolSize));
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    auto* name = new WrappedText(subheadlineFont(), Tone::primary);
    name->setText(application.name);
    name->setMaximumLines(1);
    text->addWidget(name);
    // Worked out once for the row, then used for both the visible line and the accessible
    // description so that they agree. A rule changed later shows when the row is next built.
    const std::string caption = ruleCaption(application, m_appState.appRules.get(), m_appState.allPersonas.get());
    auto* captionLine = new WrappedText(captionFont(), Tone::secondary);
    captionLine->setText(caption);
    captionLine->setMaximumLines(1);
    text->addWidget(captionLine);
    row->row()->addLayout(text, 1);
    row->row()->addWidget(new SymbolLabel("chevron.right", 11, Tone::secondary));
    row->passThroughClicks();
    row->setAccessibleName(QString::fromStdString(application.name));
    row->setAccessibleDescription(QString::fromStdString(caption));
    // Captures a copy of the application, because the parameter refers into m_shown, which the
    // next search replaces.
    connect(row, &QAbstractButton::clicked, this, [this, application] { m_onSelectApp(application); });
    return row;
}

std::vector<RowButton*> AppSelectorView::applicationRows() const
{
    return m_list->rowsOfType<RowButton>();
}

} // namespace tessivar
