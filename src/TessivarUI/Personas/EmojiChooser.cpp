/*
 * Lays out a fixed set of emoji as buttons in a popup grid, reports the one clicked through a
 * signal and closes. The buttons are kept in m_choices in the order of the emoji list, and both
 * the grid position and the arrow-key movement are worked out from that index.
 */
#include "TessivarUI/Personas/EmojiChooser.h"

#include "TessivarUI/Components/Palette.h"
#include "TessivarUI/Components/SecondaryButton.h"
#include "TessivarUI/Components/Typography.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include <array>

namespace tessivar {
namespace {

constexpr double emojiSize = 20;
constexpr int padding = 8;
constexpr int choiceSide = 36;
constexpr int spacing = 2;
constexpr double cornerRadius = 8;

// Faces first, then gestures, objects and signs that name a tone of writing.
constexpr std::array<std::string_view, 48> emojiList { "😀", "😊", "🙂", "😎", "🤓", "🧐", "🤔", "😇", "🥳", "😴",
    "🤖", "👻", "🦊", "🐱", "🐶", "🦉", "👍", "👋", "🙏", "👏", "💪", "✌️", "🤝", "✍️", "💼", "📝", "📚", "📧", "💬",
    "📣", "🎯", "🧠", "💡", "🔧", "⚙️", "🧹", "✨", "🔥", "⭐", "❤️", "🎨", "🎵", "🌍", "🚀", "☕", "🍀", "✅", "⚡" };

} // namespace

std::vector<std::string_view> EmojiChooser::emoji()
{
    return { emojiList.begin(), emojiList.end() };
}

EmojiChooser::EmojiChooser(QWidget* parent)
    : QWidget(parent, Qt::Popup)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Closing deletes the chooser, so whoever opened it must not keep using the pointer after a
    // choice or Escape.
    setAttribute(Qt::WA_DeleteOnClose);
    setAccessibleName(tr("Choose an emoji"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(padding, padding, padding, padding);
    grid->setSpacing(spacing);
    for (std::string_view character : emojiList) {
        auto* choice = new SecondaryButton(character, SecondaryButton::plain(Tone::primary, emojiSize));
        choice->setFont(emojiFont(emojiSize));
        choice->setFixedSize(choiceSide, choiceSide);
        // Built with an explicit size, as a string_view need not end in a null. The whole string
        // is kept because some emoji, such as "✌️", are more than one code point.
        const QString text = QString::fromUtf8(character.data(), static_cast<qsizetype>(character.size()));
        choice->setAccessibleName(text);
        connect(choice, &QPushButton::clicked, this, [this, text] {
            emit chosen(text);
            close();
        });
        // The index is the count before this button is added: with 8 columns, the eleventh emoji
        // has index 10 and goes to row 1, column 2.
        const int index = static_cast<int>(m_choices.size());
        grid->addWidget(choice, index / columns, index % columns);
        m_choices.push_back(choice);
    }
}

void EmojiChooser::popUp(QWidget* anchor)
{
    adjustSize();
    move(anchor->mapToGlobal(QPoint(0, anchor->height() + 4)));
    show();
    // Focus is set after show. front() needs at least one button, which the non-empty emoji list
    // gives.
    m_choices.front()->setFocus(Qt::TabFocusReason);
}

void EmojiChooser::moveFocus(int step)
{
    const auto focused = std::find(m_choices.begin(), m_choices.end(), focusWidget());
    const int index = focused == m_choices.end() ? 0 : static_cast<int>(focused - m_choices.begin());
    const int count = static_cast<int>(m_choices.size());
    // Wraps round at both ends. The inner remainder can be negative, so count is added before the
    // second one: with 48 emoji, Up from index 3 gives -5, then 43, the last row of the same
    // column. Left from 0 goes to 47. This keeps the column because 48 is a multiple of 8.
    m_choices[static_cast<size_t>(((index + step) % count + count) % count)]->setFocus(Qt::TabFocusReason);
}

void EmojiChooser::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape: close(); return;
    case Qt::Key_Left: moveFocus(-1); return;
    case Qt::Key_Right: moveFocus(1); return;
    case Qt::Key_Up: moveFocus(-columns); return;
    case Qt::Key_Down: moveFocus(columns); return;
    default: QWidget::keyPressEvent(event);
    }
}

void EmojiChooser::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Palette colours = Palette::of(*this);
    QPainterPath shape;
    // Half a pixel inside the edge, so that the 1-pixel outline, centred on the path, isn't cut
    // off by the widget. The translucent background leaves the corners outside the shape clear.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    painter.fillPath(shape, palette().color(QPalette::Window));
    painter.setPen(QPen(colours.separator, 1));
    painter.drawPath(shape);
}

} // namespace tessivar
