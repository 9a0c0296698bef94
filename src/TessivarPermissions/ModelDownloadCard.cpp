#include "TessivarPermissions/ModelDownloadCard.h"

#include "TessivarPermissions/OnboardingCardLayout.h"
#include "TessivarUI/Components/PrimaryButton.h"
#include "TessivarUI/Components/Spinner.h"
#include "TessivarUI/Components/SymbolLabel.h"
#include "TessivarUI/Components/TextLabel.h"
#include "TessivarUI/Components/Typography.h"

#include <QBoxLayout>

namespace tessivar {
namespace {

constexpr double stateSymbolSize = 80;
constexpr int progressBlockHeight = 100;
constexpr double spinnerSide = 40;

TextLabel* centredLine(std::string_view text, const QFont& font, Tone tone)
{
    auto* line = new TextLabel(text, font, tone);
    line->setAlignment(Qt::AlignCenter);
    return line;
}

} // namespace

ModelDownloadCard::ModelDownloadCard(std::function<void()> onRetry, QWidget* parent)
    : QWidget(parent)
    , m_onRetry(std::move(onRetry))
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
    showState(false, std::nullopt, false);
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
    spinnerFrame->setFixedHeight(progressBlockHeight);
    auto* frameLayout = new QVBoxLayout(spinnerFrame);
    frameLayout->addWidget(spinner, 0, Qt::AlignCenter);
    column->addWidget(spinnerFrame);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(12);
    texts->addWidget(
        centredLine("Downloading speech recognition model", brandFont(20, FontWeight::semibold), Tone::primary));
    texts->addWidget(
        centredLine("~600 MB • This may take a few minutes", textStyleFont(TextStyle::body), Tone::secondary));
    auto* hints = new QVBoxLayout;
    hints->setContentsMargins(0, 4, 0, 0);
    hints->setSpacing(4);
    hints->addWidget(centredLine(
        "You can minimize this window and continue working", textStyleFont(TextStyle::caption), Tone::tertiary));
    hints->addWidget(
        centredLine("We'll notify you when it's ready", textStyleFont(TextStyle::caption), Tone::tertiary));
    texts->addLayout(hints);
    column->addLayout(texts);
    block->setAccessibleName(productText("Downloading speech recognition model"));
    return block;
}

QWidget* ModelDownloadCard::buildErrorBlock()
{
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    m_error = new TextLabel(textStyleFont(TextStyle::body), Tone::red);
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    m_error->setMaximumWidth(explanationWidth);
    m_error->setMinimumWidth(explanationWidth);
    column->addWidget(m_error, 0, Qt::AlignHCenter);
    m_retry = new PrimaryButton("Retry", 20);
    connect(m_retry, &QPushButton::clicked, this, [this] {
        if (m_onRetry)
            m_onRetry();
    });
    column->addWidget(m_retry, 0, Qt::AlignHCenter);
    return block;
}

void ModelDownloadCard::showState(bool isDownloading, const std::optional<std::string>& error, bool complete)
{
    m_state = modelDownloadState(isDownloading, error, complete);
    const ModelDownloadLook look = modelDownloadLook(m_state);
    const bool downloading = m_state == ModelDownloadState::downloading;
    m_progress->setVisible(downloading);
    m_symbol->setVisible(!downloading);
    m_symbol->setSymbol(look.symbol);
    m_symbol->setTone(look.tone);
    m_title->setVisible(!look.title.empty());
    m_title->setProductText(look.title);
    m_explanation->setVisible(!look.explanation.empty());
    m_explanation->setProductText(look.explanation);
    fitParagraph(m_explanation, explanationWidth);
    m_errorBlock->setVisible(look.showsError);
    m_error->setVerbatimText(error.value_or(""));
}

QString ModelDownloadCard::titleText() const
{
    return m_title->isHidden() ? QString() : m_title->text();
}

QString ModelDownloadCard::errorText() const
{
    return m_errorBlock->isHidden() ? QString() : m_error->text();
}

} // namespace tessivar
