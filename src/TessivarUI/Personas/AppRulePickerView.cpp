/*
 * Builds the sheet from top to bottom in the constructor: header, option list, then the two
 * buttons. The choice lives in m_selectedPersonaId, which must be set before the options are
 * built, since each one compares its identifier with it to find its first look. A click goes
 * through choose, which changes that string and redraws the options; the rule reaches AppState
 * only in save. Both save and cancel end by calling m_onDismiss, whether they come from the
 * buttons or from the sheet's handlers.
 */
#include "TessivarUI/Personas/AppRulePickerView.h"

#include "TessivarCore/Services/AppDetectionService.h"
#include "TessivarUI/Components/Badge.h"
#include "TessivarUI/Components/Divider.h"
#include "TessivarUI/Components/ModalSheet.h"
#include "TessivarUI/Components/PrimaryButton.h"
#include "TessivarUI/Components/RowButton.h"
#include "TessivarUI/Components/ScrollingList.h"
#include "TessivarUI/Components/SecondaryButton.h"
#include "TessivarUI/Components/SymbolLabel.h"
#include "TessivarUI/Components/TextLabel.h"
#include "TessivarUI/Components/WrappedText.h"
#include "TessivarUI/Personas/AppIconView.h"
#include "TessivarUI/Personas/AppRuleChoice.h"
#include "TessivarUI/Personas/AppRuleRows.h"
#include "TessivarUI/Personas/SheetFonts.h"

#include <QBoxLayout>
#include <QPainter>

namespace tessivar {
namespace {

constexpr int sheetPadding = 20;
constexpr int faceSide = 24;
// The width an emoji or the grey disc takes, so that the options' texts line up.
constexpr int faceRoom = 30;

Card::Look optionLook(bool chosen)
{
    // The two looks differ in the second value alone, so changing the choice leaves the rest of
    // the card as it was.
    return { Tone::brand, chosen ? 0.08 : 0.0, 8, false };
}

// The grey disc that stands where a persona has no emoji.
class BlankFace final : public QWidget {
public:
    BlankFace() { setFixedSize(faceRoom, faceSide); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(Palette::of(*this).gray, 0.3));
        // The disc is centred across the wider face column: 30 of room and a side of 24 put it 3
        // in from the left.
        painter.drawEllipse(QRectF((width() - faceSide) / 2.0, 0, faceSide, faceSide));
    }
};

QWidget* emojiFace(const std::string& emoji)
{
    auto* face = new TextLabel(systemFont(faceSide), Tone::primary);
    face->setVerbatimText(emoji);
    face->setAlignment(Qt::AlignCenter);
    face->setFixedWidth(faceRoom);
    return face;
}

QWidget* twoLines(QWidget* first, QWidget* second)
{
    auto* text = new QWidget;
    auto* layout = new QVBoxLayout(text);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(first);
    layout->addWidget(second);
    return text;
}

// Missing bytes and bytes that do not decode both end as no image, so the header has a single case
// to handle for its fallback.
std::optional<QImage> headerIcon(const DetectedApp& app)
{
    const auto png = AppDetectionService::getIconData(app);
    QImage image;
    if (!png || !image.loadFromData(png->data(), static_cast<int>(png->size())))
        return std::nullopt;
    return image;
}

} // namespace

// The initial choice is computed from m_app, not from the parameter, which has already been moved
// from. This relies on m_app being declared before m_selectedPersonaId, as members are initialised
// in declaration order.
AppRulePickerView::AppRulePickerView(
    DetectedApp app, AppState& appState, std::function<void()> onDismiss, QWidget* parent)
    : QWidget(parent)
    , m_app(std::move(app))
    , m_appState(appState)
    , m_onDismiss(std::move(onDismiss))
    , m_selectedPersonaId(initialPersonaChoice(m_app, appState.appRules.get(), appState.selectedPersonaId.get()))
{
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(sheetPadding, sheetPadding, sheetPadding, sheetPadding);
    column->setSpacing(16);
    column->addWidget(buildHeader());
    column->addWidget(new Divider);
    column->addWidget(new TextLabel("Choose a persona", subheadlineFont(FontWeight::medium), Tone::primary));
    column->addWidget(buildOptions());
    column->addWidget(new Divider);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_cancel = new SecondaryButton("Cancel", SecondaryButton::bordered(13));
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    m_save = new PrimaryButton("Save", 16);
    m_save->setToolTip(productText("Save") + " (Ctrl+Return)");
    buttons->addWidget(m_save);
    column->addLayout(buttons);
    // The buttons call the same save and cancel that answer hands to the sheet, so a click and a
    // key press take the same path.
    connect(m_cancel, &QPushButton::clicked, this, [this] { cancel(); });
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
}

QWidget* AppRulePickerView::buildHeader()
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    const auto icon = headerIcon(m_app);
    // Recorded from the decoded result rather than from the presence of bytes, so an icon that
    // fails to decode counts as fallback too.
    m_fallbackIcon = !icon;
    row->addWidget(new AppIconView(icon, 48, 36));
    auto* name = new WrappedText(headlineFont(), Tone::primary);
    name->setText(m_app.name);
    name->setMaximumLines(1);
    row->addWidget(twoLines(new TextLabel("Set persona for", captionFont(), Tone::secondary), name), 1);
    return header;
}

QWidget* AppRulePickerView::buildOptions()
{
    auto* list = new ScrollingList(8, listHeightAtMost);
    QVBoxLayout* options = list->rows();

    auto* noPersonaText = twoLines(new TextLabel("No persona", subheadlineFont(), Tone::primary),
        new TextLabel("Use raw transcription", captionFont(), Tone::secondary));
    // This option is added outside the loop, so the list offers it even when there are no
    // personas.
    options->addWidget(option(std::string(noPersonaId), new BlankFace, noPersonaText, productText("No persona")));
    for (const Persona& persona : m_appState.allPersonas.get()) {
        // The test is whether an emoji is set, not whether it has text; both kinds of face have
        // the same width.
        QWidget* face = persona.emoji ? emojiFace(*persona.emoji) : new BlankFace;
        options->addWidget(option(persona.id, face, personaText(persona), QString::fromStdString(persona.name)));
    }
    // The stretch takes up spare height below the last option, so that the options stay together
    // at the top.
    options->addStretch();
    // Called after the rows are in place, since the height to fit depends on them.
    list->fitHeight();
    return list;
}

QWidget* AppRulePickerView::personaText(const Persona& persona)
{
    auto* nameLine = new QWidget;
    auto* row = new QHBoxLayout(nameLine);
    row->setContentsMargins(0, 0, 0, 0);
    auto* name = new WrappedText(subheadlineFont(), Tone::primary);
    name->setText(persona.name);
    name->setMaximumLines(1);
    row->addWidget(name);
    if (persona.isBuiltIn)
        row->addWidget(new Badge(productText("Built-in").toStdString(), { Tone::secondary, 0.1, 10, 6, 2 }));
    row->addStretch();
    auto* instruction = new WrappedText(captionFont(), Tone::secondary);
    instruction->setText(persona.instruction);
    instruction->setMaximumLines(2);
    return twoLines(nameLine, instruction);
}

RowButton* AppRulePickerView::option(const std::string& personaId, QWidget* face, QWidget* text, const QString& name)
{
    // When the selected identifier belongs to no listed persona, for example one that an old rule
    // still names, no option starts out marked; saving without a click then stores that identifier
    // again.
    const bool chosen = personaId == m_selectedPersonaId;
    auto* button = new RowButton(optionLook(chosen), 10);
    button->row()->setSpacing(12);
    auto* mark = new SymbolLabel(chosen ? "circle.fill" : "circle", 16, chosen ? Tone::brand : Tone::secondary);
    button->row()->addWidget(mark);
    button->row()->addWidget(face);
    button->row()->addWidget(text, 1);
    button->passThroughClicks();
    button->setAccessibleName(name);
    // Checked for screen readers; a click re-checks the chosen one below.
    button->setCheckable(true);
    button->setChecked(chosen);
    // m_marks and m_options grow together, one entry each per option, and choose relies on the
    // same index meaning the same option in both.
    m_marks.emplace_back(personaId, mark);
    m_options.push_back(button);
    // The identifier is captured by value because the parameter may refer to a temporary, as it
    // does for the "No persona" option.
    connect(button, &QAbstractButton::clicked, this, [this, personaId] { choose(personaId); });
    return button;
}

void AppRulePickerView::choose(const std::string& personaId)
{
    // Every option is updated, not just the old and the new one, so the method needs no record of
    // the previous choice and gives the same result when the chosen option is clicked again.
    m_selectedPersonaId = personaId;
    for (size_t index = 0; index < m_marks.size(); ++index) {
        const bool chosen = m_marks[index].first == personaId;
        m_marks[index].second->setSymbol(chosen ? "circle.fill" : "circle");
        m_marks[index].second->setTone(chosen ? Tone::brand : Tone::secondary);
        m_options[index]->setLook(optionLook(chosen));
        // Qt flips a checkable button before it emits clicked, so a click on the chosen option
        // arrives here with it unchecked; setting the state from the comparison turns it back on.
        m_options[index]->setChecked(chosen);
    }
}

void AppRulePickerView::save()
{
    // The icon bytes are fetched again and stored as they come, even when the header could not
    // decode them. Dismissal follows only after the rule has been handed over.
    m_appState.addAppRule(ruleForChoice(m_app, m_selectedPersonaId, AppDetectionService::getIconData(m_app)));
    m_onDismiss();
}

void AppRulePickerView::answer(ModalSheet& sheet)
{
    sheet.onCancel = [this] { cancel(); };
    sheet.onConfirm = [this] { save(); };
}

void AppRulePickerView::cancel()
{
    m_onDismiss();
}

} // namespace tessivar
