/*
 * Builds the part of a form where the user picks the text processing engine, with its status and
 * privacy terms. The constructor creates the widgets once, and refresh then sets their marks,
 * texts and visibility from the inputs it is given. A click does not touch the display directly:
 * choose writes the provider id to the app state, and the display follows at the next refresh. So
 * refresh has to run after construction and after each change of its inputs.
 */
#include "TessivarUI/Personas/AIProviderSection.h"

#include "TessivarUI/Components/DisclosureGroup.h"
#include "TessivarUI/Components/Divider.h"
#include "TessivarUI/Components/SecondaryButton.h"
#include "TessivarUI/Components/TextLabel.h"
#include "TessivarUI/Components/Typography.h"
#include "TessivarUI/Personas/PersonasViewPieces.h"

#include <QBoxLayout>

namespace tessivar {
namespace {

constexpr int optionSpacing = 6;
constexpr int termsSpacing = 4;
constexpr int privacyPadding = 8;

} // namespace

AIProviderSection::AIProviderSection(AppState& appState, Actions actions, QWidget* connectionBlock, QWidget* parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_actions(std::move(actions))
    , m_connectionBlock(connectionBlock)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(sectionSpacing);
    // The order of the addWidget calls is the order on screen, and each call makes this section
    // the widget's parent. That matters for refresh, since showing a widget without a parent would
    // open it as a window of its own.
    column->addWidget(buildPicker());
    // The texts and symbols given here and for the status below are only starting values, which
    // refresh replaces.
    m_caption = new SymbolText("lock.shield.fill", Tone::green, "Private on-device processing", Tone::secondary);
    column->addWidget(m_caption);
    column->addWidget(buildPrivacyDetails());
    m_onDeviceStatus = new SymbolText("checkmark.circle.fill", Tone::green, "Apple Intelligence is ready", Tone::green);
    column->addWidget(m_onDeviceStatus);
    m_openSettings = new SecondaryButton("Open Settings", SecondaryButton::bordered(captionSize));
    connect(m_openSettings, &QPushButton::clicked, this, [this] {
        // The action may be unset; the click then does nothing.
        if (m_actions.openOnDeviceSettings)
            m_actions.openOnDeviceSettings();
    });
    column->addWidget(m_openSettings);
    // The block is built by the caller; from here on it belongs to this section, which shows it
    // only for OpenRouter.
    column->addWidget(m_connectionBlock);
    padAsFormRow(this);
}

QWidget* AIProviderSection::buildPicker()
{
    auto* picker = new QWidget(this);
    auto* column = new QVBoxLayout(picker);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(optionSpacing);
    auto* label = new TextLabel("Text processing engine", systemFont(bodySize), Tone::primary);
    column->addWidget(label);
    // Marks drawn as the persona list draws its own, alike in both appearances.
    m_onDevice = new SecondaryButton("Apple Intelligence", SecondaryButton::plain(Tone::primary, bodySize, "circle"));
    m_openRouter = new SecondaryButton("OpenRouter", SecondaryButton::plain(Tone::primary, bodySize, "circle"));
    // Both options get the same treatment. They are checkable so that the choice exists as a state
    // and not only as a drawn mark, and the description repeats the label's text, which is
    // otherwise a separate widget.
    for (SecondaryButton* option : { m_onDevice, m_openRouter }) {
        option->setFont(systemFont(bodySize));
        option->setCheckable(true);
        option->setAccessibleDescription(productText("Text processing engine"));
        column->addWidget(option, 0, Qt::AlignLeft);
    }
    connect(m_onDevice, &QPushButton::clicked, this, [this] { choose(onDeviceProviderId); });
    connect(m_openRouter, &QPushButton::clicked, this, [this] { choose(openRouterProviderId); });
    return picker;
}

// Builds a titled block of terms in which the symbol and the title share a tone. The block has no
// parent yet; the layout it is added to gives it one, so a caller must place it.
QWidget* AIProviderSection::providerTerms(
    std::string_view name, std::string_view symbol, Tone tone, std::string_view terms)
{
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(termsSpacing);
    auto* title = new SymbolText(symbol, tone, name, tone);
    title->label()->setFont(systemFont(captionSize, FontWeight::medium));
    column->addWidget(title);
    auto* text = new TextLabel(terms, systemFont(captionSize), Tone::secondary);
    text->setWordWrap(true);
    column->addWidget(text);
    return block;
}

// Collects both providers' terms in a group the user can open. It reads m_actions.openURL while
// building, so m_actions must be set before this is called, as the constructor's initialiser list
// does.
QWidget* AIProviderSection::buildPrivacyDetails()
{
    m_privacy = new DisclosureGroup(
        "Privacy details", SecondaryButton::plain(Tone::secondary, captionSize, "hand.raised.fill"), this);
    auto* details = new QWidget;
    auto* column = new QVBoxLayout(details);
    column->setContentsMargins(0, privacyPadding, 0, privacyPadding);
    column->setSpacing(sectionSpacing);
    column->addWidget(providerTerms("Apple Intelligence", "lock.shield.fill", Tone::green,
        "Your text is processed entirely on your device using Apple's on-device models. No data is sent to any "
        "server."));
    column->addWidget(new Divider);
    auto* openRouter = providerTerms("OpenRouter", "cloud.fill", Tone::brand,
        "Your text is sent to OpenRouter's servers, which routes it to your selected model provider (e.g., OpenAI, "
        "Anthropic). Both OpenRouter and the model provider may process your data according to their privacy "
        "policies.");
    // Reaches into the column that providerTerms created, so that the link stands directly under
    // the OpenRouter terms with their spacing.
    openRouter->layout()->addWidget(
        makeLinkButton("OpenRouter Privacy Policy", std::string(privacyPolicyURL), m_actions.openURL));
    column->addWidget(openRouter);
    m_privacy->addContent(details);
    return m_privacy;
}

void AIProviderSection::markOption(SecondaryButton* option, bool marked)
{
    // The checked state and the symbol are set together, so what is reported and what is drawn
    // agree. This also overrides the toggle a checkable button makes by itself on a click.
    option->setChecked(marked);
    option->setSymbol(marked ? "largecircle.fill.circle" : "circle");
}

void AIProviderSection::choose(std::string_view providerId)
{
    m_appState.selectedAIProviderId = std::string(providerId);
}

// Brings the whole section in line with the inputs. On device with the model ready, only the green
// status shows; with the model not ready, the orange status and the settings button show; with
// OpenRouter, both are hidden and the connection block appears.
void AIProviderSection::refresh(const PersonasAvailabilityInputs& inputs)
{
    const std::string provider = effectiveProviderId(inputs.providerId);
    const bool openRouter = isOpenRouterChosen(inputs.providerId);
    // A stored provider other than the two selects neither option.
    markOption(m_onDevice, provider == onDeviceProviderId);
    markOption(m_openRouter, openRouter);

    // From here on openRouter alone decides between the two sides, so a provider that marks
    // neither option gets the on-device caption and status whenever openRouter is false.
    m_caption->setSymbol(openRouter ? "cloud.fill" : "lock.shield.fill", openRouter ? Tone::brand : Tone::green);
    m_caption->setProductText(openRouter ? "Cloud processing" : "Private on-device processing");

    m_onDeviceStatus->setVisible(!openRouter);
    m_openSettings->setVisible(!openRouter && !inputs.onDeviceModelReady);
    // The status is updated even while hidden, so it is already right when the user switches back
    // to the on-device engine. Symbol, text and text tone change together in both branches,
    // because nothing resets them in between.
    if (inputs.onDeviceModelReady) {
        m_onDeviceStatus->setSymbol("checkmark.circle.fill", Tone::green);
        m_onDeviceStatus->setProductText("Apple Intelligence is ready");
        m_onDeviceStatus->label()->setTone(Tone::green);
    } else {
        m_onDeviceStatus->setSymbol("exclamationmark.triangle.fill", Tone::orange);
        m_onDeviceStatus->setProductText("Enable Apple Intelligence in System Settings");
        m_onDeviceStatus->label()->setTone(Tone::orange);
    }
    m_connectionBlock->setVisible(openRouter);
}

} // namespace tessivar
