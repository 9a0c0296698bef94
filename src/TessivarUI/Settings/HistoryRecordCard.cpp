/*
 * Builds a header row above two text boxes of equal width and connects the copy and delete
 * buttons. The record is read only during construction: labels and click handlers take their own
 * copies, while the pasteboard is held by reference and has to outlive the card. textBox returns
 * the box and hands its button and text widget back through reference parameters, which fill the
 * card's members. A click on delete opens a confirmation, and only its confirmed signal runs the
 * callback.
 */
#include "TessivarUI/Settings/HistoryRecordCard.h"

#include "TessivarUI/Components/Card.h"
#include "TessivarUI/Components/ConfirmAlert.h"
#include "TessivarUI/Components/Palette.h"
#include "TessivarUI/Components/SecondaryButton.h"
#include "TessivarUI/Components/TextLabel.h"
#include "TessivarUI/Components/Typography.h"
#include "TessivarUI/Components/WrappedText.h"
#include "TessivarUI/Settings/SettingsTexts.h"

#include <QBoxLayout>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace tessivar {
namespace {

constexpr int cardPadding = 16;
constexpr int boxPadding = 12;
constexpr double cardRadius = 12;
constexpr double smallControlSize = 11;

TextLabel* secondaryCaption(const std::string& text)
{
    auto* label = new TextLabel(textStyleFont(TextStyle::caption), Tone::secondary);
    label->setVerbatimText(text);
    return label;
}

SecondaryButton::Look copyLook()
{
    SecondaryButton::Look look = SecondaryButton::bordered(smallControlSize);
    look.symbol = "doc.on.doc";
    return look;
}

} // namespace

HistoryRecordCard::HistoryRecordCard(const TranscriptionRecord& record, std::function<void()> onDelete,
    platform::Pasteboard& pasteboard, TimePoint now, QWidget* parent)
    : QWidget(parent)
    , m_onDelete(std::move(onDelete))
    , m_pasteboard(pasteboard)
    , m_deliveredTitle(QString::fromStdString(deliveredTextTitle(record)))
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
    column->setSpacing(12);
    column->addLayout(header(record, now));
    auto* texts = new QHBoxLayout;
    texts->setSpacing(12);
    // Both boxes get stretch 1, so they share the width equally; top alignment leaves the shorter
    // one at its own height.
    texts->addWidget(textBox("Original", record.rawText, false, m_copyOriginal, m_original), 1, Qt::AlignTop);
    // The persona's name is the user's: the title is shown as it is, never reworded.
    texts->addWidget(textBox(m_deliveredTitle.toStdString(), record.processedText, record.wasProcessed(),
                         m_copyDelivered, m_delivered),
        1, Qt::AlignTop);
    column->addLayout(texts);
    // Needs header() to have run, as that is where m_headerText is put together.
    setAccessibleName(m_headerText);
}

HistoryRecordCard::~HistoryRecordCard()
{
    // The question goes with the card it was about.
    if (m_confirmation)
        m_confirmation->dismiss();
}

QLayout* HistoryRecordCard::header(const TranscriptionRecord& record, TimePoint now)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* when = new TextLabel(systemFont(12, FontWeight::medium), Tone::primary);
    // Worked out once from the time passed in, so the wording does not change while the card
    // exists.
    when->setVerbatimText(record.formattedTimestamp(now));
    row->addWidget(when);
    m_headerText = when->text();
    // Adds a bullet and a text to the row and the same pair to m_headerText, which keeps the
    // accessible name in step with what is shown.
    const auto addPart = [&](const std::string& text, bool mayShrink) {
        row->addWidget(secondaryCaption("•"));
        // A long application name gives way with an ellipsis.
        auto* part = new WrappedText(textStyleFont(TextStyle::caption), Tone::secondary);
        part->setText(text);
        part->setMaximumLines(1);
        const int natural = QFontMetrics(part->font()).horizontalAdvance(QString::fromStdString(text)) + 2;
        // A shrinkable text 150 pixels wide gets a maximum of 152 and a minimum of 60; one 40
        // pixels wide gets 42 for both. A text that may not shrink is held at its natural width.
        part->setMinimumWidth(mayShrink ? std::min(natural, 60) : natural);
        part->setMaximumWidth(natural);
        part->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        part->setFixedHeight(QFontMetrics(part->font()).height());
        row->addWidget(part, 0, Qt::AlignVCenter);
        m_headerText += QStringLiteral(" • ") + QString::fromStdString(text);
    };
    // Without an application name its bullet is left out too, and the duration follows the
    // timestamp directly.
    if (record.appName)
        addPart(*record.appName, true);
    addPart(record.formattedDuration(), false);
    // Takes up the spare width, which pushes the delete button to the far end of the row.
    row->addStretch();
    m_delete = new SecondaryButton({}, SecondaryButton::plain(Tone::secondary, smallControlSize, "trash"));
    m_delete->setToolTip(productText("Delete this transcription"));
    m_delete->setAccessibleName(productText("Delete this transcription"));
    connect(m_delete, &QPushButton::clicked, this, [this] { askToDelete(); });
    row->addWidget(m_delete);
    return row;
}

QWidget* HistoryRecordCard::textBox(
    std::string_view title, const std::string& text, bool accented, SecondaryButton*& copy, WrappedText*& shown)
{
    auto* box = new Card({ Tone::secondary, 0.05, 8, false });
    // The ignored width hint leaves the column's width to the stretch factors, so a long text
    // cannot widen its box at the other's cost.
    box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(boxPadding, boxPadding, boxPadding, boxPadding);
    column->setSpacing(8);
    auto* heading
        = new TextLabel(systemFont(smallControlSize, FontWeight::medium), accented ? Tone::brand : Tone::secondary);
    heading->setVerbatimText(title);
    column->addWidget(heading);
    shown = new WrappedText(textStyleFont(TextStyle::callout), Tone::primary);
    shown->setText(text);
    shown->setMaximumLines(textLineLimit);
    column->addWidget(shown);
    copy = new SecondaryButton("Copy", copyLook());
    // Adds the box's title so that a screen reader can tell the card's two copy buttons apart.
    copy->setAccessibleName(productText("Copy") + QStringLiteral(" ") + heading->text());
    column->addWidget(copy, 0, Qt::AlignLeft);
    // The handler holds its own copy of the full text, because the reference to the record's
    // string may no longer be valid when the click comes.
    connect(copy, &QPushButton::clicked, this,
        [this, text] { m_pasteboard.writeText(platform::Selection::clipboard, text); });
    return box;
}

void HistoryRecordCard::askToDelete()
{
    m_confirmation = new ConfirmAlert({ "Delete Transcription",
                                          "Are you sure you want to delete this transcription? This action cannot "
                                          "be undone.",
                                          "Delete", true, false },
        this);
    // Runs the handler's own copy of the callback rather than the member, so the function stays
    // alive during the call even if the deletion destroys this card.
    connect(m_confirmation, &ConfirmAlert::confirmed, this, [onDelete = m_onDelete] { onDelete(); });
    m_confirmation->present();
}

ConfirmAlert* HistoryRecordCard::deleteConfirmation() const
{
    // Null before the first question, and again once the alert is destroyed, because a QPointer
    // clears itself.
    return m_confirmation;
}

int HistoryRecordCard::heightForWidth(int width) const
{
    // The wrapped texts grow taller as the card narrows, so the height comes from the layout,
    // margins included.
    return layout()->totalHeightForWidth(width);
}

void HistoryRecordCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cardRadius, cardRadius);
    // The palette is looked up at each paint, so a changed colour shows at the next repaint.
    painter.fillPath(shape, withOpacity(Palette::of(*this).secondaryText, 0.05));
}

} // namespace tessivar
