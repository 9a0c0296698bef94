// The pasteboard on the toolkit's clipboard. The toolkit answers other programs'
// requests from the event loop, so the main thread must keep running while a
// target reads what was written.
#pragma once

#include "Platform/Desktop/Pasteboard.h"

namespace platform {

class QtPasteboard final : public Pasteboard {
public:
    PasteboardContents contents(Selection selection) const override;
    void write(Selection selection, const PasteboardContents& contents) override;
    void writeText(Selection selection, const std::string& text) override;
    std::optional<std::string> text(Selection selection) const override;
};

} // namespace platform
