// The desktop's clipboard as the paste needs it: everything it holds, in every
// format, can be taken and put back, and plain text can be written and read.
// X11 has two: the clipboard proper, and the primary selection that some
// terminals paste from.
#pragma once

#include <QCoroFwd>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

enum class Selection { clipboard, primary };

// What a pasteboard held: one entry per MIME type, with its bytes.
struct PasteboardContents {
    std::vector<std::pair<std::string, std::string>> items;

    bool empty() const { return items.empty(); }
    std::optional<std::string> text() const;

    friend bool operator==(const PasteboardContents&, const PasteboardContents&) = default;
};

class Pasteboard {
public:
    virtual ~Pasteboard() = default;

    virtual PasteboardContents contents(Selection selection) const = 0;
    // The same, read without holding up the event loop while another program
    // answers for what it holds. None when that program does not answer in time,
    // or holds nothing that can be kept: its contents cannot be saved, so a caller
    // should leave them alone. This default answers at once with contents().
    virtual QCoro::Task<std::optional<PasteboardContents>> readContents(Selection selection);
    // Replaces the contents with all of the given formats; empty contents clear it.
    virtual void write(Selection selection, const PasteboardContents& contents) = 0;
    virtual void writeText(Selection selection, const std::string& text) = 0;
    virtual std::optional<std::string> text(Selection selection) const = 0;
};

} // namespace platform
