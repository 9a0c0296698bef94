// tessivar-bench model-browser [COUNT]: the model browser over a catalogue of
// COUNT models (1,000 by default) just answered by the service: how long until
// the sheet has painted its list, how long a keystroke in the search field
// takes until the list has painted again, and how many rows are painted, to
// show that only visible rows cost anything. The sheet should show within
// 200 ms and a keystroke take under 50 ms. Runs on the display of DISPLAY, or
// off screen without one.
#include "bench/ModelBrowserBenchmark.h"

#include "bench/ViewBenchmarkApplication.h"

#include <QCoroTask>
#include <QLineEdit>
#include <QListView>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "Support/FakeLoginItem.h"
#include "Support/FakeUserDefaults.h"
#include "TessivarCore/Rewriting/OpenRouter/OpenRouterModelCache.h"
#include "TessivarCore/State/AppState.h"
#include "TessivarUI/Components/SearchField.h"
#include "TessivarUI/Personas/ModelListModel.h"
#include "TessivarUI/Personas/OpenRouterModelBrowserView.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int defaultModelCount = 1000;
constexpr const char* typed = "llama 3";

std::vector<tessivar::OpenRouterModel> catalogue(int count)
{
    static const char* providers[] = { "openai", "anthropic", "meta-llama", "google", "mistralai", "qwen" };
    std::vector<tessivar::OpenRouterModel> models;
    for (int number = 0; number < count; ++number) {
        tessivar::OpenRouterModel model;
        const std::string provider = providers[number % 6];
        model.id = provider + "/model-" + std::to_string(number);
        model.name = provider + ": Llama " + std::to_string(number % 4) + " Instruct " + std::to_string(number);
        model.contextLength = 4096L << (number % 7);
        model.pricing.prompt = number % 5 == 0 ? "0" : fmt::format("{:.7f}", 0.0000001 * (number % 40));
        model.pricing.completion = number % 5 == 0 ? "0" : fmt::format("{:.7f}", 0.0000004 * (number % 40));
        models.push_back(std::move(model));
    }
    return models;
}

// Counts the paint events of a widget, so that a measurement ends when the list has been drawn.
class PaintCounter final : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Serves the event loop until the watched widget has been painted again; a
// second is the limit.
void waitForPaint(const PaintCounter& counter, int paintsBefore)
{
    const auto limit = Clock::now() + std::chrono::seconds(1);
    while (counter.paints == paintsBefore && Clock::now() < limit)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace

int runModelBrowserBenchmark(int argc, char** argv)
{
    const int count = argc >= 1 ? std::max(1, std::atoi(argv[0])) : defaultModelCount;
    const ViewBenchmarkApplication application;

    testing_support::FakeUserDefaults defaults;
    testing_support::FakeLoginItem loginItem;
    tessivar::AppState appState(defaults, loginItem);
    const auto answer = catalogue(count);
    tessivar::OpenRouterModelCache cache(defaults, [&]() -> QCoro::Task<std::vector<tessivar::OpenRouterModel>> {
        auto models = answer;
        co_return models;
    });
    QCoro::waitFor(cache.refresh());

    // From the catalogue's answer to the sheet's first painted list.
    const auto opening = Clock::now();
    tessivar::OpenRouterModelBrowserView browser(appState, cache, [] {});
    PaintCounter painted;
    browser.list()->viewport()->installEventFilter(&painted);
    browser.show();
    waitForPaint(painted, 0);
    const double shown = millisecondsSince(opening);
    const int rowsPainted = browser.list()->indexAt(browser.list()->viewport()->rect().bottomLeft()).row() + 1;

    // A keystroke ends when the window has painted the field again: the list,
    // when it changed, is painted in the same pass.
    std::vector<double> keystrokes;
    QLineEdit* field = browser.searchField()->lineEdit();
    PaintCounter typedInto;
    field->installEventFilter(&typedInto);
    field->setFocus();
    for (int round = 0; round < 3; ++round) {
        for (const char* letter = typed; *letter; ++letter) {
            const int before = typedInto.paints;
            const auto start = Clock::now();
            QTest::keyClick(field, *letter);
            waitForPaint(typedInto, before);
            keystrokes.push_back(millisecondsSince(start));
        }
        for (size_t letter = 0; letter < std::string_view(typed).size(); ++letter) {
            const int before = typedInto.paints;
            const auto start = Clock::now();
            QTest::keyClick(field, Qt::Key_Backspace);
            waitForPaint(typedInto, before);
            keystrokes.push_back(millisecondsSince(start));
        }
    }
    std::printf("%s\n",
        fmt::format(R"({{"benchmark": "model-browser", "models": {}, "listed": {}, "sheet_shown_ms": {:.1f}, )"
                    R"("keystroke_median_ms": {:.2f}, "keystroke_max_ms": {:.2f}, "rows_on_screen": {}, )"
                    R"("row_widgets": {}}})",
            count, browser.rows().rowCount(), shown, median(keystrokes),
            *std::max_element(keystrokes.begin(), keystrokes.end()), rowsPainted,
            browser.list()->viewport()->findChildren<QWidget*>().size())
            .c_str());
    return shown < 200 && median(keystrokes) < 50 ? 0 : 1;
}

} // namespace bench
