#include "Platform/Desktop/QtPasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace platform {
namespace {

QClipboard::Mode modeOf(Selection selection)
{
    return selection == Selection::primary ? QClipboard::Selection : QClipboard::Clipboard;
}

} // namespace

PasteboardContents QtPasteboard::contents(Selection selection) const
{
    PasteboardContents contents;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(modeOf(selection));
    if (!data)
        return contents;
    for (const QString& format : data->formats()) {
        const QByteArray bytes = data->data(format);
        contents.items.emplace_back(format.toStdString(), bytes.toStdString());
    }
    return contents;
}

void QtPasteboard::write(Selection selection, const PasteboardContents& contents)
{
    if (contents.empty()) {
        QGuiApplication::clipboard()->clear(modeOf(selection));
        return;
    }
    auto* data = new QMimeData;
    for (const auto& [format, bytes] : contents.items)
        data->setData(QString::fromStdString(format), QByteArray::fromStdString(bytes));
    QGuiApplication::clipboard()->setMimeData(data, modeOf(selection));
}

void QtPasteboard::writeText(Selection selection, const std::string& text)
{
    QGuiApplication::clipboard()->setText(QString::fromStdString(text), modeOf(selection));
}

std::optional<std::string> QtPasteboard::text(Selection selection) const
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(modeOf(selection));
    if (!data || !data->hasText())
        return std::nullopt;
    return data->text().toStdString();
}

} // namespace platform
