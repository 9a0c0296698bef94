// Records the log lines written while it lives, for tests that check what a
// component reports.
#pragma once

#include <algorithm>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Base/Log.h"

namespace testing_support {

class LogRecorder {
public:
    explicit LogRecorder(platform::LogLevel minimumLevel = platform::LogLevel::debug)
        : m_capture(
            [this](const platform::LogRecord& record) {
                std::lock_guard lock(m_mutex);
                m_records.push_back(record);
            },
            minimumLevel)
    {
    }

    std::vector<platform::LogRecord> records() const
    {
        std::lock_guard lock(m_mutex);
        return m_records;
    }

    // True when a line contains text (at the given level, when one is given),
    // with the user's private words shown.
    bool contains(std::string_view text) const { return count(text) > 0; }
    bool contains(platform::LogLevel level, std::string_view text) const
    {
        std::lock_guard lock(m_mutex);
        return std::any_of(m_records.begin(), m_records.end(), [&](const auto& record) {
            return record.level == level && record.revealed.find(text) != std::string::npos;
        });
    }

    size_t count(std::string_view text) const
    {
        std::lock_guard lock(m_mutex);
        return static_cast<size_t>(std::count_if(m_records.begin(), m_records.end(),
            [&](const auto& record) { return record.revealed.find(text) != std::string::npos; }));
    }

    // True when a line, as the journal has it, contains text.
    bool journalContains(std::string_view text) const
    {
        std::lock_guard lock(m_mutex);
        return std::any_of(m_records.begin(), m_records.end(),
            [&](const auto& record) { return record.message.find(text) != std::string::npos; });
    }

private:
    mutable std::mutex m_mutex;
    std::vector<platform::LogRecord> m_records;
    platform::LogCapture m_capture;
};

} // namespace testing_support
