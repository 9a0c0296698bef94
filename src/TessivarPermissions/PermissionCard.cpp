/*
 * Lays out one permission page and switches it between two states, asking and granted. Both the
 * granted label and the request area are built at the start and sit in the same column; refresh()
 * shows exactly one of them. Subclasses drive the card through setGranted() and setRequesting().
 */
#include "TessivarPermissions/PermissionCard.h"

#include "TessivarPermissions/OnboardingCardLayout.h"
#include "TessivarUI/Components/PrimaryButton.h"
#include "TessivarUI/Components/SymbolLabel.h"
#include "TessivarUI/Components/TextLabel.h"
#include "TessivarUI/Components/Typography.h"

#include <QBoxLayout>

#include <chrono>

namespace tessivar {
namespace {

using namespace std::chrono_literals;

// A critically damped spring of 0.5 s: it settles without overshooting.
constexpr auto springDuration = 500ms;
constexpr double grantedScale = 1.1;
constexpr double symbolSize = 60;

QWidget* makeGrantedLabel()
{
    // A plain QWidget has no text of its own, so the accessible name is set by hand.
    auto* label = new QWidget;
    auto* row = new QHBoxLayout(label);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new SymbolLabel("checkmark.circle.fill", 15, Tone::green));
    row->addWidget(new TextLabel("Access granted", systemFont(15, FontWeight::medium), Tone::green));
    label->setAccessibleName(productText("Access granted"));
    return label;
}

} // namespace

// The animation targets the symbol, so m_symbol must be initialised before m_grow; the order of
// the members in the class ensures this.
PermissionCard::PermissionCard(Texts texts, QWidget* parent)
    : QWidget(parent)
    , m_symbol(cardSymbol(texts.symbol, symbolSize, Tone::brand))
    , m_column(cardColumn(this))
    , m_grantedLabel(makeGrantedLabel())
    , m_requestHolder(new QWidget)
    , m_requestArea(new QVBoxLayout(m_requestHolder))
    , m_button(new PrimaryButton(texts.button, 20))
    , m_grow(m_symbol, "scale", this)
{
    addCentred(m_column, m_symbol);
    addCentred(m_column, cardTitle(texts.title, 24));
    addCentred(m_column, cardExplanation(texts.explanation));
    addCentred(m_column, m_grantedLabel);
    m_requestArea->setContentsMargins(0, 0, 0, 0);
    m_requestArea->setAlignment(Qt::AlignHCenter);
    m_requestArea->addWidget(m_button, 0, Qt::AlignHCenter);
    addCentred(m_column, m_requestHolder);
    m_grow.setDuration(static_cast<int>(springDuration.count()));
    m_grow.setEasingCurve(QEasingCurve::OutCubic);
    refresh();
}

void PermissionCard::insertBanner(QWidget* banner)
{
    // Looks the label's position up on each call, so a second banner lands below the first and
    // still above the label.
    m_column->insertWidget(m_column->indexOf(m_grantedLabel), banner, 0, Qt::AlignHCenter);
}

void PermissionCard::setGranted(bool granted)
{
    if (m_granted == granted)
        return;
    m_granted = granted;
    m_grow.stop();
    const double scale = granted ? grantedScale : 1.0;
    if (isVisible()) {
        // Starts from the current scale. If access is withdrawn while the symbol has grown to
        // 1.05, it shrinks from 1.05 to 1.0 without a jump.
        m_grow.setStartValue(m_symbol->scale());
        m_grow.setEndValue(scale);
        m_grow.start();
    } else {
        m_symbol->setScale(scale);
    }
    refresh();
}

void PermissionCard::setRequesting(bool requesting)
{
    m_requesting = requesting;
    // The button is up to date before the subclass's hook runs.
    refresh();
    requestingChanged();
}

void PermissionCard::refresh()
{
    m_symbol->setTone(m_granted ? Tone::green : Tone::brand);
    m_grantedLabel->setVisible(m_granted);
    m_requestHolder->setVisible(!m_granted);
    m_button->setEnabled(!m_requesting);
}

} // namespace tessivar
