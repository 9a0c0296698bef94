// What the benchmarks of the views share: the application they draw in, on
// the display of DISPLAY or off screen without one, and the median of their
// rounds.
#pragma once

#include <QApplication>

#include <vector>

namespace bench {

class ViewBenchmarkApplication {
public:
    ViewBenchmarkApplication();

private:
    // Chooses the platform before the application reads it: one argument, the name.
    static int argumentsAfterChoosingThePlatform();

    int m_argc = argumentsAfterChoosingThePlatform();
    char m_name[16] = "tessivar-bench";
    char* m_argv[2] = { m_name, nullptr };
    QApplication m_application;
};

// The middle value of the times measured, the upper of the two middle ones
// for an even count; the times must not be empty.
double median(std::vector<double> values);

} // namespace bench
