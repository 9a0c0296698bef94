/*
 * Shows one of four states of the model set-up by hiding and filling widgets that are all built
 * once, in the constructor. showState() is the single entry: it derives the state, takes the
 * matching look from modelDownloadLook(), then lets showProgress() and showFailure() fill in the
 * two blocks. Clicks go out through the callbacks in Actions, and the page changes again when
 * showState() is next called.
 */
#include "TessivarPermissions/ModelDownloadCard.h"

#include "TessivarPermissions/OnboardingCardLayout.h"
#include "TessivarUI/Components/PrimaryButton.h"
#include "TessivarUI/Components/SecondaryButton.h"
#include "TessivarUI/Components/Spinner.h"
#include "TessivarUI/Components/SymbolLabel.h"
#include "TessivarUI/Components/TextLabel.h"
#include "TessivarUI/Components/Typography.h"
#include "TessivarUI/Components/WrappedText.h"

#include <QBoxLayout>

namespace tessivar {
namespace {

constexpr double stateSymbolSize = 80;
constexpr int progressBlockHeight = 100;
constexpr double spinnerSide = 40;
// The words of a failure sit closer together than the card's parts.
constexpr int failureSpacing = 8;
// Enough of a detail to recognise it; the button copies all of it.
constexpr int detailLines = 2;

TextLabel* centredLine(std::string_view text, const QFont& font, Tone tone)
{
    auto* line = new TextLabel(text, font, tone);
    line->setAlignment(Qt::AlignCenter);
    return line;
}

TextLabel* paragraph(const QFont& font, Tone tone)
{
    auto* text = new TextLabel(font, tone);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    return text;
}

// The width depends on the text, so every new text needs a new fit; a long headline replaced by a
// short one would otherwise keep the wide column.
void setParagraph(TextLabel* label, std::string_view text)
{
    label->setProductText(text);
    fitParagraph(label, explanationWidth);
}

} // namespace

// The build functions run inside the initialiser list and assign label and button pointers such as
// m_headline. Those members must stay declared before m_progress and m_errorBlock in the class:
// declared later, their nullptr initialisers would run afterwards and wipe the pointers.
ModelDownloadCard::ModelDownloadCard(Actions actions, QWidget* parent)
    : QWidget(parent)
    , m_actions(std::move(actions))
    , m_progress(buildProgressBlock())
    , m_symbol(cardSymbol("arrow.down.circle", stateSymbolSize, Tone::brand))
    , m_title(cardTitle("", 28))
    , m_explanation(cardExplanation("", Tone::secondary))
    , m_errorBlock(buildErrorBlock())
{
    m_explanation->setFont(textStyleFont(TextStyle::title3));
    QVBoxLayout* column = cardColumn(this);
    addCentred(column, m_progress);
    addCentred(column, m_symbol);
    addCentred(column, m_title);
    addCentred(column, m_explanation);
    addCentred(column, m_errorBlock);
    // A default Shown has no download, error or completion, so the page starts idle with its texts
    // filled and both blocks hidden.
    showState({});
}

QWidget* ModelDownloadCard::buildProgressBlock()
{
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    auto* spinner = new Spinner(spinnerSide, Tone::brand);
    spinner->setFixedSize(static_cast<int>(spinnerSide), static_cast<int>(spinnerSide));
    auto* spinnerFrame = new QWidget;
    // The frame is taller than the 40-point spinner, which stays centred in it, so the texts below
    // start at a fixed distance.
    spinnerFrame->setFixedHeight(progressBlockHeight);
    auto* frameLayout = new QVBoxLayout(spinnerFrame);
    frameLayout->addWidget(spinner, 0, Qt::AlignCenter);
    column->addWidget(spinnerFrame);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(12);
    m_progressTitle = centredLine("", brandFont(20, FontWeight::semibold), Tone::primary);
    texts->addWidget(m_progressTitle);
    m_progressSize = centredLine("", textStyleFont(TextStyle::body), Tone::secondary);
    texts->addWidget(m_progressSize);
    auto* hints = new QVBoxLayout;
    hints->setContentsMargins(0, 4, 0, 0);
    hints->setSpacing(4);
    hints->addWidget(centredLine(
        "You can minimize this window and continue working", textStyleFont(TextStyle::caption), Tone::tertiary));
    hints->addWidget(
        centredLine("We'll notify you when it's ready", textStyleFont(TextStyle::caption), Tone::tertiary));
    texts->addLayout(hints);
    column->addLayout(texts);
    return block;
}

QWidget* ModelDownloadCard::buildErrorBlock()
{
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(failureSpacing);
    m_headline = paragraph(textStyleFont(TextStyle::body), Tone::red);
    column->addWidget(m_headline, 0, Qt::AlignHCenter);
    m_advice = paragraph(textStyleFont(TextStyle::callout), Tone::secondary);
    column->addWidget(m_advice, 0, Qt::AlignHCenter);

    auto* detailRow = new QHBoxLayout;
    detailRow->setSpacing(failureSpacing);
    m_error = new WrappedText(textStyleFont(TextStyle::caption), Tone::tertiary);
    m_error->setMaximumLines(detailLines);
    detailRow->addWidget(m_error, 1);
    m_copy = new SecondaryButton("Copy details", SecondaryButton::plain(Tone::brand, 11));
    m_copy->setAccessibleName(productText("Copy the details of the failure"));
    // m_detail is read at the moment of the click, so the button copies the whole detail of the
    // latest showState() call, not the two lines on screen.
    connect(m_copy, &QPushButton::clicked, this, [this] {
        if (m_actions.copyDetail)
            m_actions.copyDetail(m_detail);
    });
    detailRow->addWidget(m_copy, 0, Qt::AlignTop);
    auto* detail = new QWidget;
    // The fixed width gives the detail text a definite space to wrap in: the 400 points less the
    // button and the gap between them.
    detail->setFixedWidth(explanationWidth);
    detail->setLayout(detailRow);
    detailRow->setContentsMargins(0, 0, 0, 0);
    column->addWidget(detail, 0, Qt::AlignHCenter);
    // The column already puts 8 points between its widgets, so adding 24 - 8 = 16 brings the gap
    // above the buttons to the card's usual 24.
    column->addSpacing(cardSpacing - failureSpacing);
    column->addWidget(buildErrorActions(), 0, Qt::AlignHCenter);
    return block;
}

QWidget* ModelDownloadCard::buildErrorActions()
{
    auto* actions = new QWidget;
    auto* row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    m_retry = new PrimaryButton("Retry", 20);
    connect(m_retry, &QPushButton::clicked, this, [this] {
        if (m_actions.retry)
            m_actions.retry();
    });
    row->addWidget(m_retry);
    m_folder = new SecondaryButton("Use a model folder…", SecondaryButton::bordered(13));
    m_folder->setAccessibleName(productText("Use a folder that already holds the speech model"));
    connect(m_folder, &QPushButton::clicked, this, [this] {
        if (m_actions.chooseFolder)
            m_actions.chooseFolder();
    });
    row->addWidget(m_folder);
    return actions;
}

// The order matters. m_state is set first because showFailure() reads it, and showFailure() runs
// last because it may replace the title set here from the look. Both blocks are refilled even
// while hidden, so no text of an earlier call lingers in them.
void ModelDownloadCard::showState(const Shown& shown)
{
    m_state = modelDownloadState(shown.isDownloading, shown.error, shown.complete);
    const ModelDownloadLook look = modelDownloadLook(m_state);
    const bool downloading = m_state == ModelDownloadState::downloading;
    m_progress->setVisible(downloading);
    showProgress(shown.copiesFolder);
    m_symbol->setVisible(!downloading);
    m_symbol->setSymbol(look.symbol);
    m_symbol->setTone(look.tone);
    m_title->setVisible(!look.title.empty());
    m_title->setProductText(look.title);
    m_explanation->setVisible(!look.explanation.empty());
    m_explanation->setProductText(look.explanation);
    // Fitted again after the text changes, since the width was fixed for the previous explanation.
    fitParagraph(m_explanation, explanationWidth);
    m_errorBlock->setVisible(look.showsError);
    showFailure(shown);
}

void ModelDownloadCard::showProgress(bool copiesFolder)
{
    m_progressTitle->setProductText(
        copiesFolder ? "Copying the speech recognition model" : "Downloading speech recognition model");
    m_progressSize->setProductText(
        copiesFolder ? "~600 MB • Each file is checked as it is copied" : "~600 MB • This may take a few minutes");
    m_progress->setAccessibleName(m_progressTitle->text());
}

void ModelDownloadCard::showFailure(const Shown& shown)
{
    m_detail = shown.error.value_or("");
    // Without a described failure one is made from the detail alone, with its kind left at the
    // default, so headline() and advice() can be asked in either case.
    const ModelSetupFailure failure = shown.failure.value_or(ModelSetupFailure { {}, m_detail });
    // The state is tested too, because a failure may still be passed along while a new set-up
    // runs. With isDownloading true and kind folderUnusable the state is downloading, and the
    // title stays as the look gave it.
    if (failure.kind == ModelSetupFailure::Kind::folderUnusable && m_state == ModelDownloadState::failed)
        m_title->setProductText("Could not use the folder");
    setParagraph(m_headline, failure.headline());
    setParagraph(m_advice, failure.advice());
    m_error->setText(m_detail);
    // The label is limited to two lines; the tooltip holds the full detail.
    m_error->setToolTip(QString::fromStdString(m_detail));
}

QString ModelDownloadCard::titleText() const
{
    // isHidden() reports whether the title itself was hidden, not whether it is on screen, so the
    // text can be read before the page is shown.
    return m_title->isHidden() ? QString() : m_title->text();
}

QString ModelDownloadCard::headlineText() const
{
    // The block is asked, not the label: showState() hides the block as a whole, and a label
    // inside it does not count as hidden then. The two getters below do the same.
    return m_errorBlock->isHidden() ? QString() : m_headline->text();
}

QString ModelDownloadCard::adviceText() const
{
    return m_errorBlock->isHidden() ? QString() : m_advice->text();
}

QString ModelDownloadCard::errorText() const
{
    return m_errorBlock->isHidden() ? QString() : m_error->text();
}

} // namespace tessivar
