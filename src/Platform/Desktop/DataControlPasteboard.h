// The pasteboard through the compositor's clipboard control (wlroots
// compositors, KDE): a Wayland client without the keyboard focus can read and
// set the clipboard and the primary selection only this way. What this
// pasteboard wrote it serves itself from the main thread until another program
// takes the clipboard over.
#pragma once

#include "Platform/Desktop/Pasteboard.h"
#include "Platform/Desktop/WaylandConnection.h"

#include <map>
#include <vector>

struct zwlr_data_control_manager_v1;
struct zwlr_data_control_device_v1;
struct zwlr_data_control_offer_v1;
struct zwlr_data_control_source_v1;

namespace platform {

class DataControlPasteboard final : public Pasteboard {
public:
    // Throws DesktopError (noDisplay) without a compositor, and (requestFailed)
    // when the compositor offers no clipboard control.
    DataControlPasteboard();
    ~DataControlPasteboard() override;

    static bool isOffered(const WaylandConnection& connection);

    PasteboardContents contents(Selection selection) const override;
    void write(Selection selection, const PasteboardContents& contents) override;
    void writeText(Selection selection, const std::string& text) override;
    std::optional<std::string> text(Selection selection) const override;

    // The protocol's events, public for its listeners only.
    void offered(zwlr_data_control_offer_v1* offer);
    void offerHas(zwlr_data_control_offer_v1* offer, const char* mimeType);
    void selected(Selection selection, zwlr_data_control_offer_v1* offer);
    void sendRequested(zwlr_data_control_source_v1* source, const char* mimeType, int file);
    void cancelled(zwlr_data_control_source_v1* source);

private:
    struct Written {
        zwlr_data_control_source_v1* source = nullptr;
        PasteboardContents contents;
    };

    std::string receive(zwlr_data_control_offer_v1* offer, const std::string& mimeType) const;
    void waitForCompositor() const;

    mutable WaylandConnection m_connection;
    zwlr_data_control_manager_v1* m_manager = nullptr;
    zwlr_data_control_device_v1* m_device = nullptr;
    std::map<zwlr_data_control_offer_v1*, std::vector<std::string>> m_offers;
    std::map<Selection, zwlr_data_control_offer_v1*> m_selected;
    std::map<Selection, Written> m_written;
};

} // namespace platform
