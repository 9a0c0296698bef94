/*
 * Groups a symbol, a line edit and a clear button in one painted field. The line edit holds the
 * text and the keyboard focus; its textChanged signal drives both the clear button's visibility
 * and the field's own signal, so typing, setText() and clearing all take the same path. The
 * placeholder colour is set on the line edit's palette and renewed when the palette changes.
 */
#include "TessivarUI/Components/SearchField.h"

#include "TessivarUI/Components/Palette.h"
#include "TessivarUI/Components/SecondaryButton.h"
#include "TessivarUI/Components/SymbolLabel.h"
#include "TessivarUI/Components/TextLabel.h"
#include "TessivarUI/Components/Typography.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

namespace tessivar {
namespace {

constexpr int padding = 8;
constexpr double cornerRadius = 8;
constexpr double textSize = 13;

} // namespace

SearchField::SearchField(std::string_view placeholder, QWidget* parent)
    : QWidget(parent)
    , m_edit(new QLineEdit)
    , m_clear(new SecondaryButton({}, SecondaryButton::plain(Tone::secondary, textSize, "xmark.circle.fill")))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    // The left margin is 8 and the other three are 5, which leaves the clear button closer to its
    // edge than the magnifying glass is to the other.
    row->setContentsMargins(padding, padding - 3, padding - 3, padding - 3);
    row->setSpacing(6);
    row->addWidget(new SymbolLabel("magnifyingglass", textSize, Tone::secondary));
    m_edit->setFrame(false);
    m_edit->setFont(systemFont(textSize));
    m_edit->setPlaceholderText(productText(placeholder));
    m_edit->setAccessibleName(productText(placeholder));
    m_edit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    // The stretch gives the line edit all the spare width. The layout also makes the widgets added
    // to it children of this field, which then deletes them.
    row->addWidget(m_edit, 1);
    m_clear->setAccessibleName(productText("Clear search"));
    // Reachable with Tab, but a click doesn't move the focus to it.
    m_clear->setFocusPolicy(Qt::TabFocus);
    m_clear->hide();
    row->addWidget(m_clear);
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Updated before the signal is passed on, so listeners find the button already in its new
        // state.
        m_clear->setVisible(!text.isEmpty());
        emit textChanged(text);
    });
    connect(m_clear, &QPushButton::clicked, this, [this] {
        // Clearing emits textChanged, which hides this button; the focus then goes to the line
        // edit so that typing can go on.
        m_edit->clear();
        m_edit->setFocus(Qt::OtherFocusReason);
    });
    // Focus given to the field as a whole lands in the line edit.
    setFocusProxy(m_edit);
    showPlaceholderTone();
}

void SearchField::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The placeholder colour is stored as a fixed value, so a switch of appearance wouldn't reach
    // it without this.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        showPlaceholderTone();
}

// The placeholder in the secondary tone, readable on the field's grey fill.
void SearchField::showPlaceholderTone()
{
    QPalette own = m_edit->palette();
    // Derived from the field's own palette, not from the line edit's, which carries the override
    // made below.
    const QColor tone = Palette::of(palette()).secondaryText;
    // Leaves the palette alone when the colour is already right, which avoids needless palette
    // change events.
    if (own.color(QPalette::PlaceholderText) == tone)
        return;
    own.setColor(QPalette::PlaceholderText, tone);
    m_edit->setPalette(own);
}

QString SearchField::text() const
{
    return m_edit->text();
}

void SearchField::setText(const QString& text)
{
    m_edit->setText(text);
}

void SearchField::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    const Palette colours = Palette::of(*this);
    painter.fillPath(shape, withOpacity(colours.gray, colours.dark ? 0.2 : 0.12));
    if (m_edit->hasFocus()) {
        painter.setPen(QPen(withOpacity(colours.focusRing, 0.8), 1.5));
        painter.drawPath(shape);
    }
}

} // namespace tessivar
