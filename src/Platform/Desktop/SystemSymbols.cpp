/*
 * Draws a named symbol by finding its SVG file through a table, parsing it and tinting its shape.
 * drawSymbol gets a renderer from rendererOf, which asks symbolFile for the path on the first use
 * of a name; symbolPixmap prepares a clear pixmap and leaves the drawing to drawSymbol. The
 * renderers stay in a static map without a lock, so calls must not overlap across threads.
 */
#include "Platform/Desktop/SystemSymbols.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <array>
#include <map>
#include <memory>
#include <string>

namespace platform {
namespace {

const std::filesystem::path symbolFolder = "/usr/share/bootstrap-icons/svg";

struct SymbolEntry {
    std::string_view symbolName;
    std::string_view iconName;
};

// The symbols the views name, each with the installed icon that draws it.
// Its size follows the entries.
constexpr auto symbolTable = std::to_array<SymbolEntry>({
    { "accessibility", "universal-access" },
    { "app.fill", "app" },
    { "arrow.down.circle", "arrow-down-circle" },
    { "arrow.right.doc.on.clipboard", "clipboard-check" },
    { "arrow.triangle.2.circlepath.circle.fill", "arrow-repeat" },
    { "bell.badge", "bell" },
    { "bell.badge.fill", "bell-fill" },
    { "chart.line.uptrend.xyaxis", "graph-up-arrow" },
    { "checkmark.circle.fill", "check-circle-fill" },
    { "checkmark.seal.fill", "patch-check-fill" },
    { "chevron.down", "chevron-down" },
    { "chevron.right", "chevron-right" },
    { "circle", "circle" },
    { "circle.fill", "circle-fill" },
    { "clock", "clock" },
    { "clock.arrow.circlepath", "clock-history" },
    { "cloud.fill", "cloud-fill" },
    { "doc.on.clipboard", "clipboard" },
    { "doc.on.doc", "files" },
    { "exclamationmark.triangle", "exclamation-triangle" },
    { "exclamationmark.triangle.fill", "exclamation-triangle-fill" },
    { "face.smiling", "emoji-smile" },
    { "gear", "gear" },
    { "gearshape", "gear" },
    { "globe", "globe" },
    { "hand.raised.fill", "hand-index-fill" },
    { "info.circle", "info-circle" },
    { "info.circle.fill", "info-circle-fill" },
    { "keyboard", "keyboard" },
    { "largecircle.fill.circle", "record-circle" },
    { "link", "link" },
    { "lock.fill", "lock-fill" },
    { "lock.shield", "shield-lock" },
    { "lock.shield.fill", "shield-lock-fill" },
    { "magnifyingglass", "search" },
    { "mic", "mic" },
    { "mic.badge.plus", "mic" },
    { "mic.circle", "mic" },
    { "mic.circle.fill", "mic-fill" },
    { "mic.fill", "mic-fill" },
    { "pencil", "pencil" },
    { "person.crop.circle", "person-circle" },
    { "power", "power" },
    { "sparkles", "stars" },
    { "speaker.wave.2", "volume-up" },
    { "stop.fill", "stop-fill" },
    { "timer", "stopwatch" },
    { "trash", "trash" },
    { "wand.and.stars", "magic" },
    { "waveform", "soundwave" },
    { "waveform.badge.mic", "mic" },
    { "waveform.circle", "soundwave" },
    { "waveform.circle.fill", "record-circle-fill" },
    { "xmark.circle.fill", "x-circle-fill" },
});

std::optional<std::string_view> iconNameOf(std::string_view symbolName)
{
    for (const SymbolEntry& entry : symbolTable) {
        if (entry.symbolName == symbolName)
            return entry.iconName;
    }
    return std::nullopt;
}

// Parsed once per file; a file that does not parse is remembered as such.
QSvgRenderer* rendererOf(std::string_view symbolName)
{
    // The key is the symbol name, so "gear" and "gearshape" each hold a renderer although they
    // share an icon. std::less<> lets find take the string_view without building a string first.
    static std::map<std::string, std::unique_ptr<QSvgRenderer>, std::less<>> renderers;
    const auto found = renderers.find(symbolName);
    if (found != renderers.end())
        return found->second.get();
    std::unique_ptr<QSvgRenderer> renderer;
    if (const auto file = symbolFile(symbolName)) {
        renderer = std::make_unique<QSvgRenderer>(QString::fromStdString(file->string()));
        if (!renderer->isValid())
            renderer.reset();
    }
    // An unknown name, a missing file and one that does not parse are all stored as null, so the
    // disk is not asked again; a file installed later goes unnoticed until a restart. The map
    // keeps ownership, and since no entry is removed, the returned pointer stays valid.
    return renderers.emplace(std::string(symbolName), std::move(renderer)).first->second.get();
}

QRectF fitted(const QSizeF& natural, const QRectF& target)
{
    // A natural size of 16 by 8 in a target of 20 by 20 becomes 20 by 10, and centring then leaves
    // 5 above and below. A file without a usable size fills the whole target.
    const QSizeF size = natural.isEmpty() ? target.size() : natural.scaled(target.size(), Qt::KeepAspectRatio);
    QRectF rect(QPointF(), size);
    rect.moveCenter(target.center());
    return rect;
}

} // namespace

std::optional<std::filesystem::path> symbolFile(std::string_view symbolName)
{
    const auto iconName = iconNameOf(symbolName);
    if (!iconName)
        return std::nullopt;
    auto file = symbolFolder / (std::string(*iconName) + ".svg");
    std::error_code error;
    // The overload with an error code does not throw on a file system error; such a file counts as
    // missing.
    if (!std::filesystem::is_regular_file(file, error))
        return std::nullopt;
    return file;
}

void drawSymbol(QPainter& painter, std::string_view symbolName, const QRectF& target, const QColor& color)
{
    QSvgRenderer* renderer = rendererOf(symbolName);
    if (!renderer || target.isEmpty())
        return;
    // The outline is drawn in a layer of its own, then coloured: the files
    // draw in their own colour, and only their shape is wanted.
    const QRectF area = fitted(renderer->defaultSize(), target);
    const qreal scale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // For a painter that only scales, these are its horizontal and vertical factors. The larger
    // one is used, so that neither axis gets too few pixels.
    const qreal zoom = std::max(painter.transform().m11(), painter.transform().m22());
    // An area of 20 by 10 at pixel ratio 2 and zoom 1.5 gives a layer of 60 by 30 pixels. A zoom
    // below 1 counts as 1, and each side has at least one pixel because a painter cannot draw on
    // an empty image.
    const QSize pixels = (area.size() * scale * std::max<qreal>(zoom, 1.0)).toSize().expandedTo(QSize(1, 1));
    QImage layer(pixels, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        // The inner block ends this painter before the layer is drawn from below.
        QPainter layerPainter(&layer);
        layerPainter.setRenderHint(QPainter::Antialiasing);
        renderer->render(&layerPainter, QRectF(QPointF(), QSizeF(pixels)));
        // SourceIn keeps the colour in proportion to the alpha already in the layer, so smooth
        // edges stay smooth and clear parts stay clear.
        layerPainter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        layerPainter.fillRect(layer.rect(), color);
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(area, layer);
    painter.restore();
}

QPixmap symbolPixmap(std::string_view symbolName, double side, const QColor& color, double devicePixelRatio)
{
    // A side of 16 at ratio 1.5 gives 24 pixels.
    const int pixels = std::max(1, static_cast<int>(std::lround(side * devicePixelRatio)));
    QPixmap pixmap(pixels, pixels);
    // Set before the painter is made, so that it works in points: the target below is side by
    // side, not in pixels. drawSymbol reads the same ratio back from the pixmap to size its layer.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap has undefined content, which would show around the symbol or in place of a
    // missing one.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    drawSymbol(painter, symbolName, QRectF(0, 0, side, side), color);
    return pixmap;
}

} // namespace platform
