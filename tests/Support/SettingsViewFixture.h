// The settings window built on the view fixture's fakes, with a history store
// in a folder of its own, an update check that only counts its calls, and a
// clock of the test's own for the history's "Today at" texts.
#pragma once

#include "Support/TemporaryDirectory.h"
#include "Support/ViewFixture.h"
#include "TessivarCore/History/TranscriptionHistoryStore.h"
#include "TessivarUI/Settings/TabbedSettingsView.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

namespace testing_support {

struct SettingsViewFixture : ViewFixture {
    TemporaryDirectory folder;
    std::filesystem::path historyFolder = folder / "History";
    std::unique_ptr<tessivar::TranscriptionHistoryStore> history
        = std::make_unique<tessivar::TranscriptionHistoryStore>(historyFolder);
    tessivar::Published<bool> isCheckingForUpdates { false };
    int updateChecks = 0;
    std::string version = "0.1.0 (Build 0)";
    tessivar::TimePoint now = std::chrono::system_clock::now();
    std::function<QWidget*(tessivar::AppState&)> makePersonasTab;

    tessivar::TabbedSettingsView::Services services()
    {
        return { *history, notifications, pasteboard, settingsLinks, clock,
            { version, isCheckingForUpdates, [this] { ++updateChecks; } }, [this] { return now; }, makePersonasTab };
    }

    std::unique_ptr<tessivar::TabbedSettingsView> makeView()
    {
        return std::make_unique<tessivar::TabbedSettingsView>(*appState, *engine, permissions, services());
    }

    // A record saved now less age, its texts as given.
    tessivar::TranscriptionRecord save(std::string raw, std::string processed, std::chrono::minutes age,
        std::optional<std::string> app = std::nullopt, std::optional<std::string> persona = std::nullopt)
    {
        tessivar::TranscriptionRecord record;
        record.id = tessivar::Uuid::random();
        record.timestamp = now - age;
        record.duration = 42;
        record.rawText = std::move(raw);
        record.processedText = std::move(processed);
        if (persona)
            record.personaId = "persona";
        record.personaName = std::move(persona);
        record.appName = std::move(app);
        history->add(record).waitForFinished();
        return record;
    }
};

} // namespace testing_support
