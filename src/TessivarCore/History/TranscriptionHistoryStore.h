// The dictation history: one Markdown file per record in a folder that is
// the only storage (no index, no cache), so the user may read, edit or remove
// the files. A serialised actor: operations run one at a time on the store's
// own thread in the order they were called, and their results arrive as
// QFutures. No operation fails to its caller; failures are logged and the
// operation returns what it has; a record that could not be saved also
// yields a sentence for the user.
//
// A save that a kill cut short is settled when the store starts: a staging
// file that holds the whole record takes its place in the history, one that
// does not is removed.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QFuture>

#include "TessivarCore/History/TranscriptionRecord.h"
#include "TessivarCore/SerialWorker.h"

namespace tessivar {

class TranscriptionHistoryStore {
public:
    using Clock = std::function<TimePoint()>;

    explicit TranscriptionHistoryStore(
        std::filesystem::path historyDirectory, Clock clock = std::chrono::system_clock::now);

    // The store of the application's own history folder.
    static TranscriptionHistoryStore& shared();
    // "Tessivar/History" in the user's data folder.
    static std::filesystem::path defaultHistoryDirectory();

    // Writes the record's file in one atomic replacement; a record with the
    // same file name is replaced. Yields, when the write failed, a sentence
    // for the user, and only for the first of a run of failures: a full disk
    // fails every save until room is made, and the user hears of it once.
    QFuture<std::optional<std::string>> add(TranscriptionRecord record);
    // Every readable record, newest first; equal time stamps keep the
    // folder's order.
    QFuture<std::vector<TranscriptionRecord>> getAll();
    // Removes the first file that holds the record with this id.
    QFuture<void> remove(Uuid id);
    // Removes the records made before the current time less days calendar
    // days; nothing for days below 1. Yields the number removed.
    QFuture<int> deleteOlderThan(int days);
    // Removes every history file without reading it; yields the number.
    QFuture<int> deleteAll();
    // The records whose texts, application or persona name contain the query,
    // in any letter case; all of them for an empty query.
    QFuture<std::vector<TranscriptionRecord>> search(std::string query);
    QFuture<int> count();

private:
    struct Entry {
        std::filesystem::path path;
        TranscriptionRecord record;
    };

    void settleInterruptedWrites();
    std::filesystem::path historyDirectory();
    std::vector<std::filesystem::path> historyFiles();
    std::vector<Entry> readEntries();
    std::optional<std::string> writeRecord(const TranscriptionRecord& record);
    std::vector<TranscriptionRecord> allRecords();
    void removeRecord(const Uuid& id);
    int removeOlderThan(int days);
    int removeAll();

    std::filesystem::path m_directory;
    Clock m_clock;
    bool m_lastSaveFailed = false; // used on the worker only
    SerialWorker m_worker; // last: its jobs use the members above
};

} // namespace tessivar
