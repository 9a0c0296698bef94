/*
 * Stores each transcription as its own Markdown file in one folder and answers requests by reading
 * that folder again; no records are cached between requests. Requests run as jobs on m_worker, and
 * the constructor queues the clean-up of interrupted writes ahead of them. Listing, searching and
 * removal by age build on readEntries, while counting and deleting everything go by file name
 * alone. Folder errors are caught within the jobs and logged; only a failed save hands the caller
 * a message to show.
 */
#include "TessivarCore/History/TranscriptionHistoryStore.h"

#include <algorithm>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QString>
#include <fmt/format.h>

#include "Platform/Base/FileError.h"
#include "Platform/Base/Files.h"
#include "Platform/Desktop/PrivateFiles.h"
#include "TessivarCore/CoreLog.h"
#include "TessivarCore/History/HistoryFile.h"

namespace tessivar {
namespace fs = std::filesystem;
using platform::LogLevel;

namespace {

constexpr std::string_view category = "TranscriptionHistory";
constexpr std::string_view historyExtension = ".md";
// Read and write for the owner, nothing for anyone else.
constexpr auto ownerReadWrite = fs::perms::owner_read | fs::perms::owner_write;

void log(LogLevel level, const std::string& message)
{
    coreLog(level, category, message);
}

std::string shortId(const Uuid& id)
{
    return id.toString().substr(0, 8);
}

// Reads a whole small file in one or two system calls; the listing reads
// thousands of them.
std::optional<std::string> readSmallFile(const fs::path& path)
{
    // O_CLOEXEC keeps the descriptor from passing to programs started by another thread meanwhile.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return std::nullopt;
    struct stat status { };
    std::string bytes;
    // The size only saves reallocations. Reading goes on to the end of the file, so a wrong or
    // zero size does no harm to the result.
    if (::fstat(descriptor, &status) == 0 && status.st_size > 0)
        bytes.reserve(static_cast<size_t>(status.st_size));
    char buffer[16384];
    for (;;) {
        const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        // A signal can interrupt the read before any byte arrives, which is no failure, so the
        // read is tried again.
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            ::close(descriptor);
            // A count of 0 is the end of the file. A negative one is an error, and the bytes read
            // so far are dropped so that half a file is not taken for a record.
            return count == 0 ? std::optional(std::move(bytes)) : std::nullopt;
        }
        bytes.append(buffer, static_cast<size_t>(count));
    }
}

std::string lowercase(const std::string& text)
{
    // QString lowers letters beyond ASCII as well, so a search for "é" also finds "É".
    return QString::fromStdString(text).toLower().toStdString();
}

bool contains(const std::optional<std::string>& field, const std::string& loweredQuery)
{
    // The query must already be in lower case, as only the field is converted here. A field
    // without a value does not match.
    return field && lowercase(*field).find(loweredQuery) != std::string::npos;
}

// The record of a staging file that a kill left, when it is all there. Earlier
// versions did not name the size in the staging file: theirs wrote a record
// in one call, so one that reads is taken as whole.
std::optional<TranscriptionRecord> holdsWholeRecord(const platform::InterruptedWrite& write)
{
    // When the size is known it decides first, because a text cut off in its last section would
    // still parse as a record.
    if (write.target.extension() != historyExtension || (write.intendedSize && !write.isWhole()))
        return std::nullopt;
    const auto bytes = readSmallFile(write.staging);
    return bytes ? parseHistoryFile(*bytes) : std::nullopt;
}

std::string saveProblem(const platform::FileError& failure)
{
    const std::string reason = failure.kind() == platform::FileError::Kind::writeOutOfSpace
        ? std::string("the disk is full")
        : std::string(failure.what());
    return "Tessivar could not save your dictation to its history (" + reason
        + "). Its text stays in the recent list until Tessivar quits.";
}

} // namespace

TranscriptionHistoryStore::TranscriptionHistoryStore(fs::path historyDirectory, Clock clock)
    : m_directory(std::move(historyDirectory))
    , m_clock(std::move(clock))
{
    // Must be the first job: a staging file that holds a whole record is then under its final name
    // before the folder is listed.
    m_worker.submit([this] { settleInterruptedWrites(); });
}

TranscriptionHistoryStore& TranscriptionHistoryStore::shared()
{
    static TranscriptionHistoryStore store(defaultHistoryDirectory());
    return store;
}

fs::path TranscriptionHistoryStore::defaultHistoryDirectory()
{
    return platform::applicationSupportDirectory() / "Tessivar" / "History";
}

QFuture<std::optional<std::string>> TranscriptionHistoryStore::add(TranscriptionRecord record)
{
    return m_worker.submit([this, record = std::move(record)] { return writeRecord(record); });
}

QFuture<std::vector<TranscriptionRecord>> TranscriptionHistoryStore::getAll()
{
    return m_worker.submit([this] { return allRecords(); });
}

QFuture<void> TranscriptionHistoryStore::remove(Uuid id)
{
    return m_worker.submit([this, id] { removeRecord(id); });
}

QFuture<int> TranscriptionHistoryStore::deleteOlderThan(int days)
{
    return m_worker.submit([this, days] { return removeOlderThan(days); });
}

QFuture<int> TranscriptionHistoryStore::deleteAll()
{
    return m_worker.submit([this] { return removeAll(); });
}

QFuture<std::vector<TranscriptionRecord>> TranscriptionHistoryStore::search(std::string query)
{
    // The query is moved into the job, which outlives this call.
    return m_worker.submit([this, query = std::move(query)] {
        auto records = allRecords();
        // An empty query means no filter and gives all records.
        if (query.empty())
            return records;
        // Lowered once here and not again for each record.
        const std::string lowered = lowercase(query);
        // Records stay if the query occurs in any of the four fields. Erasing the others keeps the
        // newest-first order from allRecords.
        std::erase_if(records, [&](const TranscriptionRecord& record) {
            return !contains(record.rawText, lowered) && !contains(record.processedText, lowered)
                && !contains(record.appName, lowered) && !contains(record.personaName, lowered);
        });
        return records;
    });
}

QFuture<int> TranscriptionHistoryStore::count()
{
    return m_worker.submit([this] {
        try {
            // Counts names without opening the files, which is quick. An ".md" file that does not
            // parse is counted here, though getAll leaves it out.
            return static_cast<int>(historyFiles().size());
        } catch (const fs::filesystem_error&) {
            return 0;
        }
    });
}

void TranscriptionHistoryStore::settleInterruptedWrites()
{
    for (const auto& write : platform::interruptedWrites(m_directory)) {
        const auto record = holdsWholeRecord(write);
        std::error_code error;
        // A rename would replace an existing target, so the file already there wins.
        // symlink_status looks at the name itself, so even a link that leads nowhere counts as
        // present.
        if (record && !fs::exists(fs::symlink_status(write.target, error))) {
            // The rights are set before the rename, so that the file has them when it appears
            // under its final name.
            fs::permissions(write.staging, ownerReadWrite, error);
            fs::rename(write.staging, write.target, error);
            // The rename resets the error code, so only its outcome is tested here.
            if (!error) {
                log(LogLevel::info, "[History] Recovered transcription " + shortId(record->id));
                continue;
            }
        }
        // Reached by staging files that did not become a record: incomplete ones, those whose
        // target exists and those that could not be renamed.
        fs::remove(write.staging, error);
        log(LogLevel::info, "[History] Removed a leftover staging file: " + write.staging.filename().string());
    }
}

fs::path TranscriptionHistoryStore::historyDirectory()
{
    std::error_code error;
    // Asks about the name itself, so a folder the user has replaced with a link is left alone.
    if (fs::exists(fs::symlink_status(m_directory, error)))
        return m_directory;
    try {
        platform::createPrivateDirectories(m_directory);
        log(LogLevel::info, "[History] Created history directory at " + m_directory.string());
    } catch (const platform::FileError& failure) {
        log(LogLevel::error, std::string("[History] Failed to create history directory: ") + failure.what());
    }
    // The path is returned even when the folder could not be made. The caller's own file operation
    // then fails and reports it.
    return m_directory;
}

// The ".md" files of the folder in listing order; throws
// std::filesystem::filesystem_error when the folder cannot be listed.
std::vector<fs::path> TranscriptionHistoryStore::historyFiles()
{
    // The list is complete before anything is done with it, so callers can delete files without
    // disturbing a running directory iteration.
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(historyDirectory())) {
        if (entry.path().extension() == historyExtension)
            files.push_back(entry.path());
    }
    return files;
}

std::vector<TranscriptionHistoryStore::Entry> TranscriptionHistoryStore::readEntries()
{
    std::vector<Entry> entries;
    for (auto& path : historyFiles()) {
        const auto bytes = readSmallFile(path);
        // A file that cannot be read or is no history file is left out without stopping the rest.
        if (!bytes)
            continue;
        if (auto record = parseHistoryFile(*bytes))
            entries.push_back({ std::move(path), std::move(*record) });
    }
    return entries;
}

std::optional<std::string> TranscriptionHistoryStore::writeRecord(const TranscriptionRecord& record)
{
    try {
        // historyDirectory is asked at every save, so a folder deleted while the program runs is
        // made again.
        platform::writePrivateFileAtomically(historyDirectory() / record.fileName(), renderHistoryFile(record));
        log(LogLevel::info, "[History] Saved transcription " + shortId(record.id));
        m_lastSaveFailed = false;
        return std::nullopt;
    } catch (const platform::FileError& failure) {
        log(LogLevel::error, std::string("[History] Failed to save transcription: ") + failure.what());
        // The user is told once for a row of failures: fail, fail, success, fail gives a message,
        // nothing, nothing and a message again. An empty result therefore does not prove that the
        // record was saved.
        if (std::exchange(m_lastSaveFailed, true))
            return std::nullopt;
        return saveProblem(failure);
    }
}

std::vector<TranscriptionRecord> TranscriptionHistoryStore::allRecords()
{
    std::vector<Entry> entries;
    try {
        entries = readEntries();
    } catch (const fs::filesystem_error& failure) {
        log(LogLevel::error, std::string("[History] Failed to load records: ") + failure.what());
        return {};
    }
    // Newest first. Records with the same time keep their listing order, since the sort is stable.
    std::stable_sort(entries.begin(), entries.end(),
        [](const Entry& a, const Entry& b) { return a.record.timestamp > b.record.timestamp; });
    std::vector<TranscriptionRecord> records;
    records.reserve(entries.size());
    for (auto& entry : entries)
        records.push_back(std::move(entry.record));
    log(LogLevel::debug, fmt::format("[History] Loaded {} records", records.size()));
    return records;
}

void TranscriptionHistoryStore::removeRecord(const Uuid& id)
{
    try {
        // The id is looked up inside the files, not in their names, so they are read one after
        // another until the first match. An id that is not found changes nothing.
        for (const auto& path : historyFiles()) {
            const auto bytes = readSmallFile(path);
            const auto record = bytes ? parseHistoryFile(*bytes) : std::nullopt;
            if (!record || record->id != id)
                continue;
            fs::remove(path);
            log(LogLevel::info, "[History] Deleted transcription " + shortId(id));
            return;
        }
    } catch (const fs::filesystem_error& failure) {
        log(LogLevel::error, std::string("[History] Failed to delete record: ") + failure.what());
    }
}

int TranscriptionHistoryStore::removeOlderThan(int days)
{
    // Zero or a negative number deletes nothing, so such a value cannot empty the history.
    if (days < 1)
        return 0;
    const TimePoint limit = calendarDaysBefore(m_clock(), days);
    int removed = 0;
    try {
        for (const auto& entry : readEntries()) {
            // A record exactly at the limit is kept.
            if (entry.record.timestamp >= limit)
                continue;
            fs::remove(entry.path);
            ++removed;
        }
    } catch (const fs::filesystem_error& failure) {
        // A failure ends the pass, but files already removed stay removed, and the count below
        // covers them.
        log(LogLevel::error, std::string("[History] Failed to cleanup old records: ") + failure.what());
    }
    if (removed > 0)
        log(LogLevel::info, fmt::format("[History] Cleaned up {} records older than {} days", removed, days));
    return removed;
}

int TranscriptionHistoryStore::removeAll()
{
    int removed = 0;
    try {
        // Goes by extension without parsing, so ".md" files that hold no readable record are
        // deleted too.
        for (const auto& path : historyFiles()) {
            fs::remove(path);
            ++removed;
        }
        // Inside the try block, so it is logged only when the pass reached its end. After a
        // failure the number returned is what was removed until then.
        log(LogLevel::info, fmt::format("[History] Deleted all {} records", removed));
    } catch (const fs::filesystem_error& failure) {
        log(LogLevel::error, std::string("[History] Failed to delete all records: ") + failure.what());
    }
    return removed;
}

} // namespace tessivar
