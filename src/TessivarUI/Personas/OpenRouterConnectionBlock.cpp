/*
 * Builds both the connected and the disconnected form once and from then on only switches between
 * them and updates their texts. Button clicks go out to the login manager or to the owner's
 * callbacks and change nothing here directly; the result comes back as a changed published value,
 * which requests a refresh. The refresh reads every value anew, so it does not matter which one
 * changed or in what order.
 */
#include "TessivarUI/Personas/OpenRouterConnectionBlock.h"

#include "TessivarUI/Components/Divider.h"
#include "TessivarUI/Components/PrimaryButton.h"
#include "TessivarUI/Components/SecondaryButton.h"
#include "TessivarUI/Components/Spinner.h"
#include "TessivarUI/Components/TextLabel.h"
#include "TessivarUI/Components/Typography.h"
#include "TessivarUI/Personas/PersonasViewPieces.h"

#include <QBoxLayout>

namespace tessivar {
namespace {

constexpr int dividerPadding = 4;
constexpr int formSpacing = 8;
constexpr int connectPadding = 14;
constexpr double spinnerSide = 12;

} // namespace

std::string keyringProblemText(const std::string& reason)
{
    return "The keyring could not be asked, so the OpenRouter key could not be read or changed: " + reason;
}

OpenRouterConnectionBlock::OpenRouterConnectionBlock(
    OpenRouterOAuthManager& oauth, Actions actions, QWidget* modelPicker, QWidget* parent)
    : QWidget(parent)
    , m_oauth(oauth)
    , m_actions(std::move(actions))
    , m_modelPicker(modelPicker)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(sectionSpacing);
    column->addSpacing(dividerPadding - sectionSpacing + dividerPadding);
    column->addWidget(new Divider);
    column->addWidget(buildConnectedForm());
    column->addWidget(buildDisconnectedForm());
    // Created without text and placed outside both forms, so it can show whichever form is up;
    // refresh fills and reveals it.
    m_keyring = new SymbolText("exclamationmark.triangle", Tone::red, "", Tone::red);
    column->addWidget(m_keyring);
    // Two loops are needed because a braced list must hold pointers of one type, and flags and
    // messages differ in theirs. m_subscriptions is declared after m_refresh and is therefore
    // destroyed before it, which matters since the handlers use m_refresh.
    for (auto* published : { &m_oauth.isConnected, &m_oauth.isAuthenticating })
        m_subscriptions.push_back(published->observe([this](bool) { m_refresh.request(); }));
    for (auto* published : { &m_oauth.authError, &m_oauth.keyringProblem })
        m_subscriptions.push_back(published->observe([this](const auto&) { m_refresh.request(); }));
    // Called directly, so the block is right before it is first shown. It uses the widgets of both
    // forms and so must follow their construction.
    refresh();
}

QWidget* OpenRouterConnectionBlock::buildConnectedForm()
{
    m_connected = new QWidget(this);
    auto* column = new QVBoxLayout(m_connected);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(sectionSpacing);
    auto* row = new QHBoxLayout;
    row->addWidget(new SymbolText("checkmark.circle.fill", Tone::green, "Connected to OpenRouter", Tone::green), 0,
        Qt::AlignVCenter);
    row->addStretch();
    m_disconnect = new SecondaryButton("Disconnect", SecondaryButton::bordered(captionSize));
    connect(m_disconnect, &QPushButton::clicked, this, [this] {
        // The callback may be left empty, and calling an empty std::function throws.
        if (m_actions.requestDisconnect)
            m_actions.requestDisconnect();
    });
    row->addWidget(m_disconnect);
    column->addLayout(row);
    // Adding the picker to this layout makes the form its parent, so it is hidden and shown with
    // the form and deleted with it.
    if (m_modelPicker)
        column->addWidget(m_modelPicker);
    return m_connected;
}

QWidget* OpenRouterConnectionBlock::buildDisconnectedForm()
{
    m_disconnected = new QWidget(this);
    auto* column = new QVBoxLayout(m_disconnected);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(formSpacing);
    auto* explanation = new TextLabel(
        "Connect your OpenRouter account to use cloud AI models", systemFont(captionSize), Tone::secondary);
    explanation->setWordWrap(true);
    column->addWidget(explanation);
    auto* row = new QHBoxLayout;
    row->setSpacing(formSpacing);
    m_connect = new PrimaryButton("Connect OpenRouter", connectPadding);
    // Only starts the login. "Connecting..." appears once the manager publishes isAuthenticating,
    // not because of the click itself.
    connect(m_connect, &QPushButton::clicked, this, [this] { m_oauth.startAuthentication(); });
    row->addWidget(m_connect);
    m_spinner = new Spinner(spinnerSide, Tone::secondary);
    row->addWidget(m_spinner);
    row->addStretch();
    column->addLayout(row);
    // Belongs to the disconnected form, so a login error is not seen while connected, even if one
    // is still published.
    m_error = new SymbolText("exclamationmark.triangle", Tone::red, "", Tone::red);
    column->addWidget(m_error);
    column->addWidget(
        makeLinkButton("Create free OpenRouter account", std::string(signUpURL), m_actions.openURL), 0, Qt::AlignLeft);
    return m_disconnected;
}

bool OpenRouterConnectionBlock::showsConnectedForm() const
{
    // Asks for the form's own hidden flag. isVisible would also be false whenever the block or its
    // window is not on screen.
    return !m_connected->isHidden();
}

void OpenRouterConnectionBlock::refresh()
{
    const bool connected = m_oauth.isConnected.get();
    const bool authenticating = m_oauth.isAuthenticating.get();
    // Opposite values from a single read, so exactly one form is shown.
    m_connected->setVisible(connected);
    m_disconnected->setVisible(!connected);
    // Disabled during a login, so that a second click cannot start another.
    m_connect->setEnabled(!authenticating);
    m_connect->setText(productText(authenticating ? "Connecting..." : "Connect OpenRouter"));
    m_connect->setSymbol(authenticating ? "" : "link");
    // Taken from the text just set, so a screen reader hears the same state; it must stay after
    // setText.
    m_connect->setAccessibleName(m_connect->text());
    // The two labels differ in width, so the layout is told to ask for the button's size again.
    m_connect->updateGeometry();
    m_spinner->setVisible(authenticating);
    const auto& error = m_oauth.authError.get();
    m_error->setVisible(error.has_value());
    // With no error the text is emptied too, so that no old message stays in the hidden line.
    m_error->setVerbatimText(error.value_or(std::string()));
    const auto& keyring = m_oauth.keyringProblem.get();
    m_keyring->setVisible(keyring.has_value());
    m_keyring->setVerbatimText(keyring ? keyringProblemText(*keyring) : std::string());
}

} // namespace tessivar
