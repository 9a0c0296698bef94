/*
 * Prepares the Qt platform for view benchmarks and reduces their timings to a median.
 */
#include "bench/ViewBenchmarkApplication.h"

#include <algorithm>
#include <cstdlib>

namespace bench {

ViewBenchmarkApplication::ViewBenchmarkApplication()
    : m_application(m_argc, m_argv)
{
}

int ViewBenchmarkApplication::argumentsAfterChoosingThePlatform()
{
    // The final 0 keeps a QT_QPA_PLATFORM the caller has already set.
    if (!std::getenv("DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return 1;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace bench
