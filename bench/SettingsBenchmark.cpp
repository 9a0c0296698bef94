// tessivar-bench settings [COUNT]: the settings window over a history of
// COUNT records (10,000 by default). It times opening the window to its first
// paint, the History tab from its choice to the painted list less the store's
// own listing (measured alone beside it), and each keystroke of a search to
// the painted result, and counts the cards that exist. Limits: 150 ms to
// open, 200 ms after the store's answer, 50 ms a keystroke, only the cards
// in view made. Off screen without a display.
#include "bench/SettingsBenchmark.h"

#include "bench/ViewBenchmarkApplication.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QLineEdit>

#include <fmt/format.h>

#include "Support/SettingsViewFixture.h"
#include "TessivarCore/History/HistoryFile.h"
#include "TessivarUI/Components/SearchField.h"
#include "TessivarUI/Drawing/FontLoader.h"
#include "TessivarUI/Settings/HistoryTab.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;
using testing_support::SettingsViewFixture;

constexpr int defaultRecordCount = 10000;
constexpr int rounds = 5;

// Thursday occurs in the first sentence alone, and the search types that word, so records 0, 5, 10
// and so on hold it: 2,000 of 10,000.
const std::vector<std::string> sentences {
    "so um I think we should move the meeting to Thursday afternoon if that works for everyone",
    "buy oat milk coffee beans and a birthday card for Sam on the way home",
    "the quarterly numbers look better than expected mostly because of the new pricing",
    "remind me to call the plumber about the leak under the kitchen sink tomorrow morning",
    "draft a reply to Jordan saying the proposal looks good but the budget needs another pass",
};

double milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

// Written straight into the folder: the store's own saves wait for the disk.
void fill(SettingsViewFixture& fixture, int count)
{
    std::filesystem::create_directories(fixture.historyFolder);
    for (int number = 0; number < count; ++number) {
        const std::string& text = sentences[static_cast<std::size_t>(number) % sentences.size()];
        tessivar::TranscriptionRecord record;
        record.id = tessivar::Uuid::random();
        // One minute apart, counted back from the fixture's clock: 10,000 records reach back
        // almost seven days.
        record.timestamp = fixture.now - std::chrono::minutes(number);
        record.duration = 4.5 + number % 60;
        record.rawText = text + " " + std::to_string(number);
        record.processedText = text + ".";
        // Persona and application follow different steps, so four kinds of record occur: 0 has
        // both, 1 neither, 2 just the persona and 3 just the application.
        if (number % 2 == 0) {
            record.personaId = "cleanup";
            record.personaName = "Cleanup";
        }
        if (number % 3 == 0)
            record.appName = "Mail";
        std::ofstream(fixture.historyFolder / record.fileName(), std::ios::binary)
            << tessivar::renderHistoryFile(record);
    }
}

// repaint draws at once instead of queueing a paint, so the clock stops after the drawing. The
// window is torn down outside the measured span, and leftover events are served here so that they
// do not land in the next measurement.
double openWindow(SettingsViewFixture& fixture)
{
    const auto start = Clock::now();
    auto view = fixture.makeView();
    view->show();
    view->repaint();
    const double elapsed = milliseconds(Clock::now() - start);
    view.reset();
    QCoreApplication::processEvents();
    return elapsed;
}

// One round's figures for the History tab. shown still includes the store's listing, which the
// caller subtracts; keystrokes has one entry per typed letter.
struct HistoryTimes {
    double shown;
    std::size_t cards;
    std::vector<double> keystrokes;
};

HistoryTimes showHistory(SettingsViewFixture& fixture)
{
    auto view = fixture.makeView();
    view->show();
    // Pending events of the opening are served before the clock starts, so that shown measures the
    // change of tab and not the window.
    QCoreApplication::processEvents();
    const auto start = Clock::now();
    view->selectTab(tessivar::SettingsTab::history);
    auto* history = qobject_cast<tessivar::HistoryTab*>(view->currentPage());
    // The event loop has to run while the page loads; painting earlier would time an unfinished
    // page.
    while (history->browser().isLoading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    view->repaint();
    // Braced values are evaluated from left to right, so the clock is read before the cards are
    // counted. The count is taken before the search changes the list.
    HistoryTimes times { milliseconds(Clock::now() - start), history->cards().size(), {} };
    for (const QChar letter : QStringLiteral("thursday")) {
        const auto typed = Clock::now();
        // The letter goes straight into the field without a key event, so key handling is not part
        // of the time.
        history->searchField()->lineEdit()->insert(QString(letter));
        view->repaint();
        times.keystrokes.push_back(milliseconds(Clock::now() - typed));
    }
    return times;
}

double storeListing(SettingsViewFixture& fixture)
{
    const auto start = Clock::now();
    (void)fixture.history->list().result();
    return milliseconds(Clock::now() - start);
}

} // namespace

int runSettingsBenchmark(int argc, char** argv)
{
    const int count = argc >= 1 ? std::max(1, std::atoi(argv[0])) : defaultRecordCount;
    const ViewBenchmarkApplication application;
    tessivar::FontLoader::registerFonts();

    SettingsViewFixture fixture;
    fill(fixture, count);
    std::vector<double> opening, listing, shown, afterAnswer, keystrokes;
    std::size_t cards = 0;
    for (int round = 0; round < rounds; ++round) {
        opening.push_back(openWindow(fixture));
        listing.push_back(storeListing(fixture));
        const HistoryTimes times = showHistory(fixture);
        shown.push_back(times.shown);
        // Subtracts the listing measured just before in the same round: 130 ms to the painted tab
        // less 45 ms of listing leaves 85 ms.
        afterAnswer.push_back(times.shown - listing.back());
        // The highest count is kept, so a round that made too many cards is not hidden by the
        // others.
        cards = std::max(cards, times.cards);
        keystrokes.insert(keystrokes.end(), times.keystrokes.begin(), times.keystrokes.end());
    }
    const double slowestKey = *std::max_element(keystrokes.begin(), keystrokes.end());
    std::printf(
        "%s", fmt::format("settings window over {} history records, median of {} rounds\n", count, rounds).c_str());
    std::printf("%s", fmt::format("  open to first paint      {:8.1f} ms (limit 150)\n", median(opening)).c_str());
    std::printf("%s", fmt::format("  store's listing alone    {:8.1f} ms\n", median(listing)).c_str());
    std::printf("%s", fmt::format("  History tab to painted   {:8.1f} ms\n", median(shown)).c_str());
    std::printf("%s", fmt::format("  after the store's answer {:8.1f} ms (limit 200)\n", median(afterAnswer)).c_str());
    std::printf("%s",
        fmt::format("  search keystroke         {:8.1f} ms median, {:.1f} ms slowest (limit 50)\n", median(keystrokes),
            slowestKey)
            .c_str());
    std::printf("%s", fmt::format("  cards that exist         {:8} of {}\n", cards, count).c_str());
    // The keystroke limit holds for the slowest of the 40 (eight letters in five rounds), not for
    // their median. Cards have to be strictly fewer than records, so COUNT must exceed what fits
    // in view for the run to pass.
    const bool withinLimits = median(opening) < 150 && median(afterAnswer) < 200 && slowestKey < 50
        && cards < static_cast<std::size_t>(count);
    return withinLimits ? 0 : 1;
}

} // namespace bench
