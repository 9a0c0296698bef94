/*
 * Reads and sets the clipboard and primary selection over a Wayland connection of its own.
 * Incoming events keep a table of offers with their formats and note which offer each selection
 * holds; reads first do a roundtrip, so that this table is current, then fetch each format through
 * a pipe. Writing registers a source and keeps the bytes, because the compositor asks for them
 * later, once per paste. These late requests are answered when the connection's events are
 * dispatched, so the object must stay alive while it owns a selection.
 */
#include "Platform/Desktop/DataControlPasteboard.h"

#include "Platform/Base/Log.h"
#include "Platform/Desktop/DesktopError.h"
#include "Platform/Desktop/PipeTransfer.h"

#include "wlr-data-control-unstable-v1-client.h"

#include <wayland-client.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>

namespace platform {
namespace {

using namespace std::chrono_literals;

// Version 2 adds the primary selection.
constexpr uint32_t managerVersion = 2;
// How long a read waits for the program that holds the clipboard, per format.
constexpr auto readLimit = 1000ms;

// The data pointer is the this given to every add_listener call, so the pasteboard must keep its
// address while listeners are attached.
DataControlPasteboard& owner(void* data)
{
    return *static_cast<DataControlPasteboard*>(data);
}

const zwlr_data_control_offer_v1_listener offerListener {
    [](void* data, zwlr_data_control_offer_v1* offer, const char* mimeType) { owner(data).offerHas(offer, mimeType); },
};

// The entries are matched by position: new offer, clipboard, device finished, primary selection.
const zwlr_data_control_device_v1_listener deviceListener {
    [](void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) { owner(data).offered(offer); },
    [](void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
        owner(data).selected(Selection::clipboard, offer);
    },
    [](void*, zwlr_data_control_device_v1*) {},
    [](void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
        owner(data).selected(Selection::primary, offer);
    },
};

const zwlr_data_control_source_v1_listener sourceListener {
    [](void* data, zwlr_data_control_source_v1* source, const char* mimeType, int32_t file) {
        owner(data).sendRequested(source, mimeType, file);
    },
    [](void* data, zwlr_data_control_source_v1* source) { owner(data).cancelled(source); },
};

} // namespace

DataControlPasteboard::DataControlPasteboard()
{
    m_manager = static_cast<zwlr_data_control_manager_v1*>(
        m_connection.bind(zwlr_data_control_manager_v1_interface, managerVersion));
    // The seat is needed as well, since the data device created below belongs to one.
    if (!m_manager || !m_connection.seat())
        throw DesktopError(DesktopError::Kind::requestFailed, "The compositor offers no clipboard control");
    m_device = zwlr_data_control_manager_v1_get_data_device(m_manager, m_connection.seat());
    zwlr_data_control_device_v1_add_listener(m_device, &deviceListener, this);
    // Lets the compositor announce the present selections before the first use.
    m_connection.roundtrip();
}

DataControlPasteboard::~DataControlPasteboard()
{
    for (auto& [selection, written] : m_written)
        zwlr_data_control_source_v1_destroy(written.source);
    for (auto& [offer, types] : m_offers)
        zwlr_data_control_offer_v1_destroy(offer);
    zwlr_data_control_device_v1_destroy(m_device);
    zwlr_data_control_manager_v1_destroy(m_manager);
    // The destroy calls above are merely queued requests; this sends them while the connection
    // still exists.
    m_connection.flush();
}

bool DataControlPasteboard::isOffered(const WaylandConnection& connection)
{
    return connection.offers(zwlr_data_control_manager_v1_interface.name);
}

void DataControlPasteboard::offered(zwlr_data_control_offer_v1* offer)
{
    // Creates an empty list of formats. The compositor announces an offer first, then its formats,
    // then the selection it belongs to, so the listener must be attached before more events are
    // dispatched.
    m_offers[offer];
    zwlr_data_control_offer_v1_add_listener(offer, &offerListener, this);
}

void DataControlPasteboard::offerHas(zwlr_data_control_offer_v1* offer, const char* mimeType)
{
    m_offers[offer].emplace_back(mimeType);
}

// A null offer means that the selection is now empty. An offer is destroyed once no selection
// refers to it.
void DataControlPasteboard::selected(Selection selection, zwlr_data_control_offer_v1* offer)
{
    zwlr_data_control_offer_v1* previous = m_selected[selection];
    // Stored before the search below, so that announcing the same offer again finds it still in
    // use and keeps it.
    m_selected[selection] = offer;
    const bool stillUsed = std::any_of(
        m_selected.begin(), m_selected.end(), [previous](const auto& entry) { return entry.second == previous; });
    if (previous && !stillUsed) {
        m_offers.erase(previous);
        zwlr_data_control_offer_v1_destroy(previous);
    }
}

void DataControlPasteboard::sendRequested(zwlr_data_control_source_v1* source, const char* mimeType, int file)
{
    for (const auto& [selection, written] : m_written) {
        if (written.source != source)
            continue;
        for (const auto& [type, bytes] : written.contents.items) {
            if (type == mimeType) {
                // The reader reads while this writes: the write ends when it has all.
                writeAll(file, bytes);
            }
        }
    }
    // Closed even when the source or the format is unknown: the reader waits for the end of the
    // file, and would go on waiting otherwise.
    close(file);
}

// Called when another program has taken the selection over. The entry is found by its source, and
// once it is gone contents() reads from the new holder's offer.
void DataControlPasteboard::cancelled(zwlr_data_control_source_v1* source)
{
    std::erase_if(m_written, [source](const auto& entry) { return entry.second.source == source; });
    zwlr_data_control_source_v1_destroy(source);
}

// Gives empty contents when nothing is selected. Every offered format is fetched in turn, each
// with its own time limit, so a slow holder with five formats can delay the caller about five
// times as long.
PasteboardContents DataControlPasteboard::contents(Selection selection) const
{
    waitForCompositor();
    // Our own contents need no trip through a pipe, which this thread would have to serve itself.
    if (const auto own = m_written.find(selection); own != m_written.end())
        return own->second.contents;
    PasteboardContents contents;
    const auto selected = m_selected.find(selection);
    if (selected == m_selected.end() || !selected->second)
        return contents;
    const auto types = m_offers.find(selected->second);
    if (types == m_offers.end())
        return contents;
    for (const std::string& type : types->second)
        contents.items.emplace_back(type, receive(selected->second, type));
    return contents;
}

std::string DataControlPasteboard::receive(zwlr_data_control_offer_v1* offer, const std::string& mimeType) const
{
    int pipe[2];
    if (pipe2(pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return {};
    // The request takes its own duplicate of the descriptor, so ours can be closed before the
    // flush.
    zwlr_data_control_offer_v1_receive(offer, mimeType.c_str(), pipe[1]);
    // While this process kept a writing end open, the read below would never see the end of the
    // data.
    close(pipe[1]);
    // The request must leave the buffer before the wait, or the holder would not learn of it until
    // later.
    m_connection.flush();
    // The holder may be a window of this very process: its toolkit answers from the event loop.
    std::string bytes = readServingEvents(pipe[0], readLimit);
    close(pipe[0]);
    return bytes;
}

// Replaces what this object wrote to the same selection before; empty contents clear the
// selection.
void DataControlPasteboard::write(Selection selection, const PasteboardContents& contents)
{
    if (auto previous = m_written.find(selection); previous != m_written.end()) {
        zwlr_data_control_source_v1_destroy(previous->second.source);
        m_written.erase(previous);
    }
    // Stays null for empty contents, which the protocol takes as a request to unset the selection.
    zwlr_data_control_source_v1* source = nullptr;
    if (!contents.empty()) {
        source = zwlr_data_control_manager_v1_create_data_source(m_manager);
        zwlr_data_control_source_v1_add_listener(source, &sourceListener, this);
        // Formats have to be named before the source is set as a selection; the bytes themselves
        // are not sent here.
        for (const auto& [type, bytes] : contents.items)
            zwlr_data_control_source_v1_offer(source, type.c_str());
        // Stored before the roundtrip, during which a clipboard manager may already ask for the
        // bytes through sendRequested().
        m_written[selection] = { source, contents };
    }
    if (selection == Selection::primary)
        zwlr_data_control_device_v1_set_primary_selection(m_device, source);
    else
        zwlr_data_control_device_v1_set_selection(m_device, source);
    m_connection.roundtrip();
}

void DataControlPasteboard::writeText(Selection selection, const std::string& text)
{
    // The same bytes go under five names, as programs look for different ones; the last three are
    // the names X11 programs use.
    write(selection,
        { { { "text/plain;charset=utf-8", text }, { "text/plain", text }, { "UTF8_STRING", text }, { "TEXT", text },
            { "STRING", text } } });
}

std::optional<std::string> DataControlPasteboard::text(Selection selection) const
{
    return contents(selection).text();
}

// Callable from const reads although the events change the maps, because the listeners hold the
// non-const pointer from the constructor.
void DataControlPasteboard::waitForCompositor() const
{
    // Selections announced meanwhile arrive before the answer.
    m_connection.roundtrip();
}

} // namespace platform
