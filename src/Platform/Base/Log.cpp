/*
 * Turns a level, two names and a marked message into a record and hands it to one shared sink.
 * writeLog() builds both forms of the message; the sink then tests its lowest wanted level and
 * passes the record to the journal, to standard error and to the captures, in that order. That
 * level is an atomic recomputed when a capture comes or goes, so callers can test it without the
 * mutex that guards the capture list.
 */
#include "Platform/Base/Log.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <vector>

#include <syslog.h>
#include <systemd/sd-journal.h>

namespace platform {
namespace {

// Private words travel between these two characters, which never appear in a
// message of ours: ASCII's start-of-text and end-of-text controls.
constexpr char privateBegin = '\x02';
constexpr char privateEnd = '\x03';
constexpr std::string_view privatePlaceholder = "<private>";

struct Capture {
    int identifier;
    LogCapture::Observer observer;
    LogLevel minimumLevel;
};

// The match is exact and case-sensitive: "debug" counts, while "DEBUG" gives nothing, as an unset
// variable does.
std::optional<LogLevel> levelNamed(const char* name)
{
    if (name == nullptr)
        return std::nullopt;
    for (auto level : { LogLevel::debug, LogLevel::info, LogLevel::notice, LogLevel::error, LogLevel::fault }) {
        if (logLevelName(level) == name)
            return level;
    }
    return std::nullopt;
}

int journalPriority(LogLevel level)
{
    switch (level) {
    case LogLevel::debug: return LOG_DEBUG;
    case LogLevel::info: return LOG_INFO;
    case LogLevel::notice: return LOG_NOTICE;
    case LogLevel::error: return LOG_ERR;
    case LogLevel::fault: return LOG_CRIT;
    }
    return LOG_INFO;
}

class Sink {
public:
    static Sink& shared()
    {
        // Built on first use, so TESSIVAR_LOG is read once and later changes to it have no effect.
        static Sink sink;
        return sink;
    }

    bool isEnabled(LogLevel level) const { return level >= m_minimumLevel.load(std::memory_order_relaxed); }

    void write(const LogRecord& record)
    {
        // A Logger that echoes calls writeLog() for disabled levels too, so the level is tested
        // again here.
        if (!isEnabled(record.level))
            return;
        // Each value goes in through its own format, so a percent sign in a message stays text. A
        // line let in by a debug capture reaches the journal as well.
        sd_journal_send("MESSAGE=%s", record.message.c_str(), "PRIORITY=%i", journalPriority(record.level),
            "SUBSYSTEM=%s", record.subsystem.c_str(), "CATEGORY=%s", record.category.c_str(),
            "SYSLOG_IDENTIFIER=tessivar", nullptr);
        if (m_standardErrorLevel && record.level >= *m_standardErrorLevel) {
            // data() works with %s because the level names are string literals, which end in a
            // null character.
            std::fprintf(stderr, "%s [%s:%s] %s\n", logLevelName(record.level).data(), record.subsystem.c_str(),
                record.category.c_str(), record.revealed.c_str());
        }
        // Observers run with the mutex held. removeCapture() therefore waits for a running
        // observer, and an observer must not log an enabled line or make or destroy a capture,
        // since the mutex is not recursive.
        std::lock_guard lock(m_mutex);
        for (const auto& capture : m_captures) {
            if (record.level >= capture.minimumLevel)
                capture.observer(record);
        }
    }

    int addCapture(LogCapture::Observer observer, LogLevel minimumLevel)
    {
        std::lock_guard lock(m_mutex);
        int identifier = ++m_lastIdentifier;
        m_captures.push_back({ identifier, std::move(observer), minimumLevel });
        updateMinimumLevel();
        return identifier;
    }

    void removeCapture(int identifier)
    {
        std::lock_guard lock(m_mutex);
        std::erase_if(m_captures, [&](const Capture& capture) { return capture.identifier == identifier; });
        updateMinimumLevel();
    }

private:
    Sink()
        : m_standardErrorLevel(levelNamed(std::getenv("TESSIVAR_LOG")))
    {
        updateMinimumLevel();
    }

    void updateMinimumLevel()
    {
        // Starting at info means the gate can be lowered but not raised. With TESSIVAR_LOG at
        // error and a capture at debug, the minimum goes info, info, debug; without the capture it
        // stays info, and the mirror's own test holds back info and notice.
        LogLevel minimum = LogLevel::info;
        if (m_standardErrorLevel)
            minimum = std::min(minimum, *m_standardErrorLevel);
        for (const auto& capture : m_captures)
            minimum = std::min(minimum, capture.minimumLevel);
        m_minimumLevel.store(minimum, std::memory_order_relaxed);
    }

    const std::optional<LogLevel> m_standardErrorLevel;
    std::atomic<LogLevel> m_minimumLevel { LogLevel::info };
    std::mutex m_mutex;
    std::vector<Capture> m_captures;
    int m_lastIdentifier = 0;
};

} // namespace

std::string_view logLevelName(LogLevel level)
{
    switch (level) {
    case LogLevel::debug: return "debug";
    case LogLevel::info: return "info";
    case LogLevel::notice: return "notice";
    case LogLevel::error: return "error";
    case LogLevel::fault: return "fault";
    }
    return "info";
}

std::string privateText(std::string_view words)
{
    std::string marked;
    marked.reserve(words.size() + 2);
    marked += privateBegin;
    for (char character : words) {
        if (character != privateBegin && character != privateEnd)
            marked += character;
    }
    marked += privateEnd;
    return marked;
}

std::string journalForm(std::string_view message)
{
    std::string form;
    form.reserve(message.size());
    bool inside = false;
    for (char character : message) {
        if (character == privateBegin) {
            // One placeholder stands for a whole private stretch, however long. A stretch that is
            // never closed hides the rest of the message.
            if (!inside)
                form += privatePlaceholder;
            inside = true;
        } else if (character == privateEnd) {
            inside = false;
        } else if (!inside) {
            form += character;
        }
    }
    return form;
}

std::string revealedForm(std::string_view message)
{
    std::string form(message);
    std::erase_if(form, [](char character) { return character == privateBegin || character == privateEnd; });
    return form;
}

bool isLogLevelEnabled(LogLevel level)
{
    return Sink::shared().isEnabled(level);
}

void writeLog(LogLevel level, std::string_view subsystem, std::string_view category, std::string_view message)
{
    // The catch also takes what an observer throws; the observers after it then miss that line.
    try {
        Sink::shared().write(
            { level, std::string(subsystem), std::string(category), journalForm(message), revealedForm(message) });
    } catch (...) {
        // Logging must never take its caller down.
    }
}

LogCapture::LogCapture(Observer observer, LogLevel minimumLevel)
    : m_identifier(Sink::shared().addCapture(std::move(observer), minimumLevel))
{
}

LogCapture::~LogCapture()
{
    Sink::shared().removeCapture(m_identifier);
}

} // namespace platform
