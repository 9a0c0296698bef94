/*
 * Composes shared components into small widgets for the Personas sections. SymbolText lays out a
 * symbol and a wrapping text once, in its constructor, and its setters only forward to those two
 * children. makeLinkButton ties a button's click to a callback that gets the url.
 */
#include "TessivarUI/Personas/PersonasViewPieces.h"

#include "TessivarUI/Components/FormRow.h"
#include "TessivarUI/Components/SecondaryButton.h"
#include "TessivarUI/Components/SymbolLabel.h"
#include "TessivarUI/Components/TextLabel.h"
#include "TessivarUI/Components/Typography.h"

#include <QBoxLayout>

namespace tessivar {
namespace {

constexpr int symbolToText = 6;

} // namespace

SymbolText::SymbolText(
    std::string_view symbol, Tone symbolTone, std::string_view text, Tone textTone, double size, QWidget* parent)
    : QWidget(parent)
    , m_symbol(new SymbolLabel(symbol, size, symbolTone))
    , m_text(new TextLabel(text, systemFont(size), textTone))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(symbolToText);
    // Stretch 0 here against 1 on the text gives the text all spare width.
    row->addWidget(m_symbol, 0, Qt::AlignTop);
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    row->addWidget(m_text, 1, Qt::AlignTop);
    // Maximum makes the size hint the upper limit for the height, so a tall column can't stretch
    // this row.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

void SymbolText::setSymbol(std::string_view symbol, Tone tone)
{
    m_symbol->setSymbol(symbol);
    m_symbol->setTone(tone);
}

void SymbolText::setProductText(std::string_view text)
{
    m_text->setProductText(text);
}

void SymbolText::setVerbatimText(std::string_view text)
{
    m_text->setVerbatimText(text);
}

SecondaryButton* makeLinkButton(
    std::string_view text, std::string url, std::function<void(const std::string&)> open, QWidget* parent)
{
    auto* link = new SecondaryButton(text, SecondaryButton::plain(Tone::brand, captionSize), parent);
    // The lambda owns its url and open, so the caller's strings may go away once this returns.
    QObject::connect(link, &QPushButton::clicked, link, [url = std::move(url), open = std::move(open)] {
        // Calling an empty std::function would throw, so without an opener the click does nothing.
        if (open)
            open(url);
    });
    return link;
}

void padAsFormRow(QWidget* content)
{
    content->setContentsMargins(0, formRowVerticalMargin, 0, formRowVerticalMargin);
}

} // namespace tessivar
