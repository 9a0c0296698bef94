/*
 * Shows the switch that turns personas on, with a hint under it that depends on whether a provider
 * is available. The widgets are built once, and refresh then sets the switch and picks the hint
 * from the inputs it is given. This class observes nothing itself, so its owner must call refresh
 * when those inputs or the stored choice change. The switch writes to the application state, and
 * the settings button calls the callback given at construction.
 */
#include "TessivarUI/Personas/EnablePersonasSection.h"

#include "TessivarUI/Components/DisclosureGroup.h"
#include "TessivarUI/Components/SecondaryButton.h"
#include "TessivarUI/Components/Switch.h"
#include "TessivarUI/Components/TextLabel.h"
#include "TessivarUI/Components/Typography.h"
#include "TessivarUI/Personas/PersonasViewPieces.h"

#include <QBoxLayout>

namespace tessivar {
namespace {

constexpr int informationSpacing = 6;

} // namespace

EnablePersonasSection::EnablePersonasSection(
    AppState& appState, std::function<void()> openOnDeviceSettings, QWidget* parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_openOnDeviceSettings(std::move(openOnDeviceSettings))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(sectionSpacing);
    column->addWidget(buildSwitchRow());
    m_description
        = new TextLabel("Automatically adjust writing style based on context \u2013 from professional to casual.",
            systemFont(captionSize), Tone::secondary);
    m_description->setWordWrap(true);
    column->addWidget(m_description);
    m_connectHint
        = new SymbolText("info.circle.fill", Tone::brand, "Connect OpenRouter above to enable personas", Tone::brand);
    column->addWidget(m_connectHint);
    column->addWidget(buildMoreInformation());
    padAsFormRow(this);
}

QWidget* EnablePersonasSection::buildSwitchRow()
{
    auto* holder = new QWidget(this);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    // The stretch of 1 gives the label the spare width, which pushes the switch to the far end of
    // the row.
    row->addWidget(new SymbolText("wand.and.stars", Tone::primary, "Enable personas", Tone::primary, bodySize), 1);
    m_switch = new Switch;
    m_switch->setAccessibleName(productText("Enable personas"));
    connect(m_switch, &QAbstractButton::toggled, this, [this](bool on) {
        // Only a usable provider may change the stored choice.
        if (m_available)
            m_appState.personasEnabled = on;
    });
    row->addWidget(m_switch);
    return holder;
}

QWidget* EnablePersonasSection::buildMoreInformation()
{
    m_moreInformation = new DisclosureGroup(
        "More information", SecondaryButton::plain(Tone::brand, bodySize, "info.circle.fill"), this);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, informationSpacing, 0, 0);
    column->setSpacing(informationSpacing);
    column->addWidget(new TextLabel(
        "Apple Intelligence isn't enabled", systemFont(captionSize, FontWeight::semibold), Tone::primary));
    auto* explanation = new TextLabel("Personas require Apple Intelligence to be enabled in System Settings.",
        systemFont(captionSize), Tone::secondary);
    explanation->setWordWrap(true);
    column->addWidget(explanation);
    m_openSettings = new SecondaryButton("Open Apple Intelligence Settings", SecondaryButton::bordered(captionSize));
    connect(m_openSettings, &QPushButton::clicked, this, [this] {
        // The callback may be empty, in which case the button does nothing; calling an empty
        // std::function would throw.
        if (m_openOnDeviceSettings)
            m_openOnDeviceSettings();
    });
    column->addWidget(m_openSettings, 0, Qt::AlignLeft);
    m_moreInformation->addContent(content);
    return m_moreInformation;
}

void EnablePersonasSection::refresh(const PersonasAvailabilityInputs& inputs)
{
    // Set before the switch is touched, because the toggled handler reads it and showing a value
    // may toggle the switch.
    m_available = isPersonasAvailable(inputs);
    m_switch->setEnabled(m_available);
    // Shows the stored choice combined with availability. With "on" stored and no provider, the
    // switch is off and disabled while the state stays "on"; once a provider is back, the next
    // refresh shows it on again without a click.
    m_switch->showValue(m_available && m_appState.personasEnabled.get());
    const EnablePersonasHint hint = enablePersonasHint(inputs);
    // One hint value is compared three times, so at most one of the three widgets shows, and a
    // value not named here hides them all. A new kind of hint needs its own widget and its own
    // line here.
    m_description->setVisible(hint == EnablePersonasHint::description);
    m_connectHint->setVisible(hint == EnablePersonasHint::connectOpenRouter);
    m_moreInformation->setVisible(hint == EnablePersonasHint::onDeviceModelMissing);
}

} // namespace tessivar
