// The pasteboard on the toolkit's clipboard. The toolkit answers other programs'
// requests from the event loop, so the main thread must keep running while a
// target reads what was written. What another program holds is read by a reader
// of our own, because the toolkit waits for that program with the event loop held.
#pragma once

#include "Platform/Desktop/Pasteboard.h"

#include <memory>

class QWindow;

namespace platform {

class QtPasteboard final : public Pasteboard {
public:
    QtPasteboard();
    ~QtPasteboard() override;

    PasteboardContents contents(Selection selection) const override;
    QCoro::Task<std::optional<PasteboardContents>> readContents(Selection selection) override;
    void write(Selection selection, const PasteboardContents& contents) override;
    void writeText(Selection selection, const std::string& text) override;
    std::optional<std::string> text(Selection selection) const override;

private:
    void refreshServerTime();
    void reportLostOwnership(Selection selection) const;
    bool owns(Selection selection) const;

    // A hidden window of the toolkit's own, whose property changes tell the
    // toolkit the X server's current time.
    std::unique_ptr<QWindow> m_timeWindow;
};

} // namespace platform
