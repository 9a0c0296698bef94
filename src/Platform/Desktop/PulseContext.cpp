/*
 * Brings up a libpulse connection on its own thread and turns the library's asynchronous queries
 * into blocking ones. The pattern is the same throughout: a callback on the loop's thread stores
 * its result and signals, while the caller, holding the lock, sleeps until the state it waits for
 * is reached. On top of this it picks the source to record from, by asking for the default name
 * and the list of sources and then matching the two.
 */
#include "Platform/Desktop/PulseContext.h"

#include "Platform/Desktop/DesktopError.h"

#include <algorithm>
#include <cstdlib>

namespace platform {
namespace {

// Wakes the thread waiting in connect. The 0 means the loop does not pause until that thread has
// taken note.
void signalLoop(pa_context*, void* loop)
{
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
}

struct SourceQuery {
    pa_threaded_mainloop* loop;
    std::string defaultName;
    std::vector<PulseContext::SourceDescription> sources;
};

// Copies all it needs, because libpulse's info is valid only during the callback. A source without
// a port, or with a port of unknown state, counts as available.
PulseContext::SourceDescription describe(const pa_source_info& info)
{
    const bool unplugged = info.active_port && info.active_port->available == PA_PORT_AVAILABLE_NO;
    return { info.name, info.description ? info.description : info.name, info.sample_spec, info.channel_map,
        info.monitor_of_sink != PA_INVALID_INDEX, !unplugged };
}

// The pointer leads into the given vector and lasts only as long as that does.
const PulseContext::SourceDescription* named(
    const std::vector<PulseContext::SourceDescription>& sources, const std::string& name)
{
    const auto found = std::find_if(sources.begin(), sources.end(),
        [&name](const PulseContext::SourceDescription& source) { return source.name == name; });
    return found == sources.end() ? nullptr : &*found;
}

bool hasMicrophone(const std::vector<PulseContext::SourceDescription>& sources)
{
    return std::any_of(sources.begin(), sources.end(),
        [](const PulseContext::SourceDescription& source) { return !source.isMonitor && source.isAvailable; });
}

} // namespace

PulseContext::PulseContext(const char* applicationName)
    : m_loop(pa_threaded_mainloop_new())
{
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), applicationName);
    pa_context_set_state_callback(m_context, signalLoop, m_loop);
    if (connect())
        return;
    // Read before the context is released. The cleanup is done by hand here, since the destructor
    // does not run when a constructor throws.
    const std::string reason = pa_strerror(pa_context_errno(m_context));
    pa_threaded_mainloop_stop(m_loop);
    pa_context_unref(m_context);
    pa_threaded_mainloop_free(m_loop);
    throw DesktopError(DesktopError::Kind::noSoundServer, "No sound server: " + reason);
}

bool PulseContext::connect()
{
    // Held from before the loop starts until the wait, so no state change can slip by between the
    // check and the sleep. The wait itself releases the lock while it sleeps.
    Lock lock(m_loop);
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0
        || pa_threaded_mainloop_start(m_loop) < 0)
        return false;
    for (;;) {
        const pa_context_state_t state = pa_context_get_state(m_context);
        if (state == PA_CONTEXT_READY)
            return true;
        if (!PA_CONTEXT_IS_GOOD(state))
            break;
        pa_threaded_mainloop_wait(m_loop);
    }
    pa_context_set_state_callback(m_context, nullptr, nullptr);
    pa_context_disconnect(m_context);
    return false;
}

PulseContext::~PulseContext()
{
    {
        Lock lock(m_loop);
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
    }
    // Stopping joins the loop's thread, which may need the lock to finish; hence the inner scope
    // above, which has released it by now.
    pa_threaded_mainloop_stop(m_loop);
    pa_context_unref(m_context);
    pa_threaded_mainloop_free(m_loop);
}

// Takes over the caller's reference to the operation. A null operation, one that could not be
// started, returns at once and leaves the caller's result empty.
void PulseContext::wait(pa_operation* operation)
{
    if (!operation)
        return;
    // Checked in a loop, because any signal on this main loop wakes the thread, not only the one
    // for this operation.
    while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING)
        pa_threaded_mainloop_wait(m_loop);
    pa_operation_unref(operation);
}

PulseContext::SourceDescription PulseContext::recordingSource()
{
    const char* chosen = std::getenv("PULSE_SOURCE");
    // An empty PULSE_SOURCE counts as unset.
    const bool namedByUser = chosen && *chosen;
    const std::string name = namedByUser ? std::string(chosen) : defaultSourceName();
    const auto all = sources();
    const SourceDescription* source = named(all, name);
    if (!source)
        throw DesktopError(DesktopError::Kind::noInputSource, "No input source: " + name + " is gone");
    // The server makes a monitor the default only when no microphone is left: the
    // dictation would hear the speakers instead, without a word.
    if (source->isMonitor && !namedByUser && !hasMicrophone(all))
        throw DesktopError(DesktopError::Kind::noInputSource,
            "No microphone: connect one, or choose an input in the sound settings. The sound server would record \""
                + source->description + "\", which hears what the speakers play");
    return *source;
}

std::string PulseContext::defaultSourceName()
{
    // The query lives on this stack frame and the callback writes into it, so the function may not
    // return before wait has seen the operation end.
    SourceQuery query { m_loop, {}, {} };
    const auto onServer = [](pa_context*, const pa_server_info* info, void* data) {
        auto* query = static_cast<SourceQuery*>(data);
        if (info && info->default_source_name)
            query->defaultName = info->default_source_name;
        pa_threaded_mainloop_signal(query->loop, 0);
    };
    wait(pa_context_get_server_info(m_context, onServer, &query));
    if (query.defaultName.empty())
        throw DesktopError(
            DesktopError::Kind::noInputSource, "No input source: the sound server has no default source");
    return query.defaultName;
}

std::vector<PulseContext::SourceDescription> PulseContext::sources()
{
    SourceQuery query { m_loop, {}, {} };
    // Called once per source and a last time with no info, which marks the end of the list or an
    // error.
    const auto onSource = [](pa_context*, const pa_source_info* info, int, void* data) {
        auto* query = static_cast<SourceQuery*>(data);
        if (info)
            query->sources.push_back(describe(*info));
        pa_threaded_mainloop_signal(query->loop, 0);
    };
    wait(pa_context_get_source_info_list(m_context, onSource, &query));
    return query.sources;
}

} // namespace platform
