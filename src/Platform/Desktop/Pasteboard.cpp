/*
 * Picks plain text out of saved contents and gives readContents() its immediate default.
 */
#include "Platform/Desktop/Pasteboard.h"

#include <QCoroTask>

namespace platform {

std::optional<std::string> PasteboardContents::text() const
{
    // Type order wins over item order: the UTF-8 entry is taken even when listed later.
    for (const char* type : { "text/plain;charset=utf-8", "text/plain" }) {
        for (const auto& [mimeType, data] : items) {
            if (mimeType == type)
                return data;
        }
    }
    return std::nullopt;
}

QCoro::Task<std::optional<PasteboardContents>> Pasteboard::readContents(Selection selection)
{
    co_return contents(selection);
}

} // namespace platform
