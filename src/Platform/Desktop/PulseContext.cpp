#include "Platform/Desktop/PulseContext.h"

#include "Platform/Desktop/DesktopError.h"

namespace platform {
namespace {

void signalLoop(pa_context*, void* loop)
{
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
}

struct SourceQuery {
    pa_threaded_mainloop* loop;
    std::string defaultName;
    std::optional<PulseContext::SourceDescription> source;
    bool done = false;
};

} // namespace

PulseContext::PulseContext(const char* applicationName)
    : m_loop(pa_threaded_mainloop_new())
{
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), applicationName);
    pa_context_set_state_callback(m_context, signalLoop, m_loop);
    if (connect())
        return;
    const std::string reason = pa_strerror(pa_context_errno(m_context));
    pa_threaded_mainloop_stop(m_loop);
    pa_context_unref(m_context);
    pa_threaded_mainloop_free(m_loop);
    throw DesktopError(DesktopError::Kind::noSoundServer, "No sound server: " + reason);
}

bool PulseContext::connect()
{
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
    pa_threaded_mainloop_stop(m_loop);
    pa_context_unref(m_context);
    pa_threaded_mainloop_free(m_loop);
}

void PulseContext::wait(pa_operation* operation)
{
    if (!operation)
        return;
    while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING)
        pa_threaded_mainloop_wait(m_loop);
    pa_operation_unref(operation);
}

PulseContext::SourceDescription PulseContext::defaultSource()
{
    SourceQuery query { m_loop, {}, {}, false };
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
    const auto onSource = [](pa_context*, const pa_source_info* info, int, void* data) {
        auto* query = static_cast<SourceQuery*>(data);
        if (info)
            query->source = SourceDescription { info->name, info->sample_spec, info->channel_map };
        pa_threaded_mainloop_signal(query->loop, 0);
    };
    wait(pa_context_get_source_info_by_name(m_context, query.defaultName.c_str(), onSource, &query));
    if (!query.source)
        throw DesktopError(DesktopError::Kind::noInputSource, "No input source: " + query.defaultName + " is gone");
    return *query.source;
}

} // namespace platform
