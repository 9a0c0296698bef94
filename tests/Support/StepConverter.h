// A sample-rate converter for tests: linear interpolation with no look-ahead,
// which records every block it is fed so a test can see that none was skipped
// or fed twice. finish() hands out a marker tail of one sample.
#pragma once

#include "TessivarCore/Dictation/SampleConverter.h"

#include <memory>
#include <vector>

namespace testing_support {

struct ConverterLog {
    std::vector<std::vector<float>> fedBlocks;
    int finishes = 0;
};

class StepConverter final : public tessivar::SampleConverter {
public:
    static constexpr float tailMarker = 0.25f;

    StepConverter(int sourceRate, int targetRate, std::shared_ptr<ConverterLog> log)
        : m_step(static_cast<double>(sourceRate) / targetRate)
        , m_log(std::move(log))
    {
    }

    std::vector<float> process(std::span<const float> samples) override
    {
        m_log->fedBlocks.emplace_back(samples.begin(), samples.end());
        std::vector<float> output;
        for (; m_position < static_cast<double>(m_consumed + samples.size()); m_position += m_step)
            output.push_back(samples[static_cast<size_t>(m_position) - m_consumed]);
        m_consumed += samples.size();
        return output;
    }

    std::vector<float> finish() override
    {
        ++m_log->finishes;
        return { tailMarker };
    }

private:
    double m_step;
    double m_position = 0;
    size_t m_consumed = 0;
    std::shared_ptr<ConverterLog> m_log;
};

inline tessivar::SampleConverterFactory stepConverterFactory(std::shared_ptr<ConverterLog> log)
{
    return [log](int sourceRate, int targetRate, int) -> std::unique_ptr<tessivar::SampleConverter> {
        return std::make_unique<StepConverter>(sourceRate, targetRate, log);
    };
}

} // namespace testing_support
