/*
 * Builds the persona form and passes what is entered to a PersonaEditorModel, which decides
 * whether Save is enabled, whether Cancel must ask and what persona is written. After an edit,
 * showEmoji or refreshSave brings the affected widget back in line with the model. Saving,
 * cancelling and a confirmed discard end in m_onDismiss, which tells the owner that the sheet is
 * done. While the discard question is open, save and cancel do nothing.
 */
#include "TessivarUI/Personas/PersonaEditorSheet.h"

#include "TessivarCore/State/Uuid.h"
#include "TessivarUI/Components/ConfirmAlert.h"
#include "TessivarUI/Components/PrimaryButton.h"
#include "TessivarUI/Components/SecondaryButton.h"
#include "TessivarUI/Components/TextLabel.h"
#include "TessivarUI/Components/Typography.h"
#include "TessivarUI/Personas/EmojiChooser.h"
#include "TessivarUI/Personas/EmojiWell.h"
#include "TessivarUI/Personas/PersonasViewPieces.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace tessivar {
namespace {

constexpr int inset = 24;
constexpr int itemSpacing = 20;
constexpr int rowSpacing = 12;
constexpr int labelSpacing = 4;
constexpr int instructionSpacing = 8;
constexpr int instructionHeight = 120;
constexpr int saveHintSpacing = 6;

// Qt's conversion gives UTF-8, the form in which texts pass between the widgets and the model.
std::string fromQt(const QString& text)
{
    return text.toStdString();
}

QString toQt(const std::string& text)
{
    return QString::fromStdString(text);
}

TextLabel* fieldLabel(std::string_view text)
{
    return new TextLabel(text, systemFont(captionSize), Tone::secondary);
}

} // namespace

// An empty makeId is replaced by one that gives random UUIDs. The three build calls must come
// before showEmoji and refreshSave, which use the widgets made there.
PersonaEditorSheet::PersonaEditorSheet(AppState& appState, PersonaEditorModel model, std::function<void()> onDismiss,
    QWidget* window, std::function<std::string()> makeId)
    : ModalSheet(window)
    , m_appState(appState)
    , m_model(std::move(model))
    , m_onDismiss(std::move(onDismiss))
    , m_makeId(makeId ? std::move(makeId) : [] { return Uuid::random().toString(); })
{
    setFixedWidth(width);
    setAccessibleName(productText(m_model.title()));
    auto* column = new QVBoxLayout;
    column->setContentsMargins(inset, inset, inset, inset);
    column->setSpacing(itemSpacing);
    auto* title = new TextLabel(m_model.title(), systemFont(headlineSize, FontWeight::semibold), Tone::primary);
    column->addWidget(title, 0, Qt::AlignHCenter);
    column->addWidget(buildIdentityRow());
    column->addWidget(buildInstruction());
    column->addWidget(buildButtons());
    contentLayout()->addLayout(column);
    // The sheet's own cancel and confirm use the same methods as the buttons, so the same checks
    // apply to both.
    onCancel = [this] { cancel(); };
    onConfirm = [this] { save(); };
    showEmoji();
    refreshSave();
    m_name->setFocus(Qt::OtherFocusReason);
    // Leaves the name unselected with the cursor at its start, so the first key typed doesn't
    // replace the name of an existing persona.
    m_name->deselect();
    m_name->setCursorPosition(0);
}

QWidget* PersonaEditorSheet::buildIdentityRow()
{
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(rowSpacing);
    m_emojiWell = new EmojiWell;
    connect(m_emojiWell, &QAbstractButton::clicked, this, &PersonaEditorSheet::openChooser);
    // The well is redrawn from the model and not from the characters entered, so one beyond the
    // limit doesn't show up in it.
    connect(m_emojiWell, &EmojiWell::entered, this, [this](const QString& characters) {
        m_model.appendEmoji(fromQt(characters));
        showEmoji();
    });
    connect(m_emojiWell, &EmojiWell::backspacePressed, this, [this] {
        m_model.removeLastEmojiCharacter();
        showEmoji();
    });
    row->addWidget(m_emojiWell);
    auto* nameColumn = new QVBoxLayout;
    nameColumn->setSpacing(labelSpacing);
    nameColumn->addWidget(fieldLabel("Name"));
    m_name = new QLineEdit(toQt(m_model.name()));
    m_name->setPlaceholderText(productText("Persona name"));
    m_name->setAccessibleName(productText("Name"));
    // Keeps the field left to right even in a right-to-left interface, where Qt would otherwise
    // mirror the left alignment.
    m_name->setLayoutDirection(Qt::LeftToRight);
    m_name->setAlignment(Qt::AlignLeft);
    m_name->setFont(systemFont(bodySize));
    // textEdited reports the user's edits but not text set by code. The initial text is in place
    // before the connection is made.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_model.setName(fromQt(text));
        refreshSave();
    });
    nameColumn->addWidget(m_name);
    row->addLayout(nameColumn, 1);
    return holder;
}

QWidget* PersonaEditorSheet::buildInstruction()
{
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(instructionSpacing);
    column->addWidget(fieldLabel("Instruction"));
    m_instruction = new QPlainTextEdit(toQt(m_model.instruction()));
    m_instruction->setFont(systemFont(bodySize));
    m_instruction->setFixedHeight(instructionHeight);
    // Tab moves on to the next control instead of putting a tab into the instruction.
    m_instruction->setTabChangesFocus(true);
    m_instruction->setAccessibleName(productText("Instruction"));
    // This signal carries no text, so the whole instruction is read back on each change.
    connect(m_instruction, &QPlainTextEdit::textChanged, this, [this] {
        m_model.setInstruction(fromQt(m_instruction->toPlainText()));
        refreshSave();
    });
    column->addWidget(m_instruction);
    return holder;
}

QWidget* PersonaEditorSheet::buildButtons()
{
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(rowSpacing);
    m_cancel = new SecondaryButton("Cancel", SecondaryButton::bordered(bodySize));
    connect(m_cancel, &QPushButton::clicked, this, &PersonaEditorSheet::cancel);
    row->addWidget(m_cancel);
    row->addStretch();
    auto* hint = new TextLabel("\u2318\u21A9", systemFont(captionSize), Tone::secondary);
    row->addWidget(hint);
    // The row already puts 12 between hint and button, so adding 6 - 12 = -6 brings that gap down
    // to 6.
    row->addSpacing(saveHintSpacing - rowSpacing);
    m_save = new PrimaryButton("Save", rowSpacing);
    m_save->setAccessibleDescription(productText("\u2318\u21A9"));
    connect(m_save, &QPushButton::clicked, this, &PersonaEditorSheet::save);
    row->addWidget(m_save);
    return holder;
}

void PersonaEditorSheet::showEmoji()
{
    m_emojiWell->setEmoji(m_model.emoji());
}

// After a choice the focus goes back to the well, so typing or Backspace continues on the emoji.
void PersonaEditorSheet::openChooser()
{
    m_chooser = new EmojiChooser(this);
    connect(m_chooser, &EmojiChooser::chosen, this, [this](const QString& emoji) {
        m_model.appendEmoji(fromQt(emoji));
        showEmoji();
        m_emojiWell->setFocus(Qt::OtherFocusReason);
    });
    m_chooser->popUp(m_emojiWell);
}

void PersonaEditorSheet::refreshSave()
{
    m_save->setEnabled(m_model.canSave());
}

// Closes at once if nothing has changed or if the user has turned the question off, and asks
// otherwise. An open question is not asked a second time.
void PersonaEditorSheet::cancel()
{
    if (m_discardAlert)
        return;
    if (m_model.cancel(m_appState.showPersonaDiscardConfirmation.get()) == PersonaEditorModel::CancelOutcome::close)
        m_onDismiss();
    else
        askToDiscard();
}

void PersonaEditorSheet::askToDiscard()
{
    m_discardAlert = new ConfirmAlert({ "Discard changes?", "", "Yes, discard", true, true }, this);
    m_discardAlert->cancelButton()->setText(productText("No, go back"));
    m_discardAlert->cancelButton()->setAccessibleName(productText("No, go back"));
    m_discardAlert->cancelButton()->updateGeometry();
    m_discardAlert->setDontAskAgain(m_dontAskAgain);
    // Going back only remembers the tick in m_dontAskAgain, so that the next question opens with
    // it. The lasting setting is switched off only when the user confirms the discard with the box
    // ticked.
    connect(
        m_discardAlert, &ConfirmAlert::cancelled, this, [this] { m_dontAskAgain = m_discardAlert->dontAskAgain(); });
    connect(m_discardAlert, &ConfirmAlert::confirmed, this, [this] {
        if (m_discardAlert->dontAskAgain())
            m_appState.showPersonaDiscardConfirmation = false;
        m_onDismiss();
    });
    m_discardAlert->present();
}

// Checks canSave again, because the sheet's confirm reaches this method without passing through
// the disabled button.
void PersonaEditorSheet::save()
{
    if (!m_model.canSave() || m_discardAlert)
        return;
    const Persona persona = m_model.savedPersona(m_makeId);
    // A new persona is added under a fresh identifier; an edited one keeps its identifier, by
    // which the update can find it.
    if (m_model.kind() == PersonaEditorModel::Kind::create)
        m_appState.addPersona(persona);
    else
        m_appState.updatePersona(persona);
    m_onDismiss();
}

} // namespace tessivar
