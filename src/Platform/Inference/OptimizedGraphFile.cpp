/*
 * Decides whether the saved copy of a graph still matches its source, and swaps in a new one.
 * currentOrigin describes the source, runtime and processor; isCurrent compares that, and the
 * sizes of the files on disk, with the JSON record. To renew a copy, a caller takes a Staging from
 * stage, has both files written into its folder, and passes it to commit while it is alive, as its
 * destructor deletes the folder and gives up the lock. The record vouches for the other two files,
 * so commit deletes it first and writes it last.
 */
#include "Platform/Inference/OptimizedGraphFile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "Platform/Base/Files.h"

namespace platform {
namespace fs = std::filesystem;
namespace {

// Raised when what the record holds, or how the copy is made, changes.
constexpr int recordFormat = 1;
constexpr std::string_view stagingMarker = ".optimizing-";

// The process that named a staging folder ".NAME.optimizing-PID-…".
std::optional<pid_t> stagingOwner(const std::string& folderName, const std::string& prefix)
{
    // stol stops at the first character after the digits: for "encoder.onnx",
    // ".encoder.optimizing-4711-x" leaves "4711-x" and gives 4711. It throws when no number
    // follows the prefix.
    try {
        return static_cast<pid_t>(std::stol(folderName.substr(prefix.size())));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool processIsGone(std::optional<pid_t> process)
{
    // Signal 0 is not delivered, it just tests for the process. EPERM means that it exists under
    // another user, so ESRCH alone counts as gone; a folder without a readable number counts as
    // abandoned too.
    return !process || (::kill(*process, 0) != 0 && errno == ESRCH);
}

std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The lines of the first processor's entry that name it and its features
// (x86 and Arm name them differently).
std::string cpuinfoFields()
{
    static constexpr std::array<std::string_view, 7> keys { "vendor_id", "cpu family", "model", "model name", "flags",
        "Features", "CPU part" };
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string identity;
    // A blank line closes the first processor's entry. If the file cannot be opened, the loop does
    // not start and the identity stays empty.
    for (std::string line; std::getline(cpuinfo, line) && !trimmed(line).empty();) {
        const auto colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        const auto key = trimmed(std::string_view(line).substr(0, colon));
        if (std::find(keys.begin(), keys.end(), key) != keys.end())
            identity += line + "\n";
    }
    return identity;
}

// Writes a file's pages to the disk, so that a record never names a copy
// that a power cut could leave empty.
bool flushToDisk(const fs::path& file)
{
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    // fsync acts on the file, not on what this descriptor wrote, so a read-only one opened after
    // the writing is enough.
    const bool flushed = ::fsync(descriptor) == 0;
    ::close(descriptor);
    return flushed;
}

// Builds the record both for writing and for comparing, so a field added here takes part in both,
// and records without it stop matching.
nlohmann::json recordOf(
    const OptimizedGraphFile::Origin& origin, std::uintmax_t graphBytes, std::uintmax_t weightsBytes)
{
    return { { "format", recordFormat }, { "runtime", origin.runtimeVersion }, { "processor", origin.processor },
        { "source_bytes", origin.sourceBytes }, { "source_modified_ns", origin.sourceModifiedNanoseconds },
        { "graph_bytes", graphBytes }, { "weights_bytes", weightsBytes } };
}

} // namespace

OptimizedGraphFile::OptimizedGraphFile(fs::path source, Origin origin)
    : m_source(std::move(source))
    , m_origin(std::move(origin))
{
}

std::optional<OptimizedGraphFile::Origin> OptimizedGraphFile::currentOrigin(
    const fs::path& source, std::string runtimeVersion)
{
    std::error_code error;
    const auto bytes = fs::file_size(source, error);
    if (error)
        return std::nullopt;
    const auto modified = fs::last_write_time(source, error);
    if (error)
        return std::nullopt;
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(modified.time_since_epoch());
    return Origin { std::move(runtimeVersion), processorIdentity(), bytes, nanoseconds.count() };
}

std::string OptimizedGraphFile::processorIdentity()
{
    // Read once per process, on the first call; initialising a local static is thread-safe.
    static const std::string identity = cpuinfoFields();
    return identity;
}

fs::path OptimizedGraphFile::beside(std::string_view suffix) const
{
    return m_source.parent_path() / (m_source.stem().string() + std::string(suffix));
}

fs::path OptimizedGraphFile::graph() const
{
    return beside(".optimized.onnx");
}

fs::path OptimizedGraphFile::weights() const
{
    return beside(".optimized.onnx.data");
}

fs::path OptimizedGraphFile::record() const
{
    return beside(".optimized.json");
}

bool OptimizedGraphFile::isCurrent() const
{
    const auto graphBytes = fileSize(graph());
    const auto weightsBytes = fileSize(weights());
    if (!graphBytes || !weightsBytes)
        return false;
    try {
        const auto saved = nlohmann::json::parse(readFile(record()));
        // The sizes measured just now go into the expected record, so a file cut short compares
        // unequal. A record that is absent or not valid JSON ends in the catch and counts as
        // outdated.
        return saved == recordOf(m_origin, *graphBytes, *weightsBytes);
    } catch (const std::exception&) {
        return false;
    }
}

std::optional<OptimizedGraphFile::Staging> OptimizedGraphFile::stage() const
{
    // The source itself is the lock: it is there whenever a copy is made of it.
    const int lock = ::open(m_source.c_str(), O_RDONLY | O_CLOEXEC);
    if (lock < 0)
        return std::nullopt;
    // A signal can interrupt the wait, so EINTR starts it again. The lock belongs to this opening
    // of the file: a second stage for the same source waits even inside one process, and would
    // never return on a thread that still holds the first Staging.
    while (::flock(lock, LOCK_EX) != 0 && errno == EINTR) { }
    std::error_code error;
    const std::string prefix = "." + m_source.stem().string() + std::string(stagingMarker);
    for (const auto& entry : fs::directory_iterator(m_source.parent_path(), error)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(prefix) && processIsGone(stagingOwner(name, prefix)))
            removeAll(entry.path());
    }
    // The process number must directly follow the prefix, where stagingOwner looks for it.
    const fs::path folder = temporarySibling(m_source.parent_path() / fmt::format("{}{}", prefix, ::getpid()));
    // create_directory returns false without an error when the folder exists already; that counts
    // as failure, so that two copies never mix. No Staging owns the descriptor yet, hence the
    // close by hand.
    if (!fs::create_directory(folder, error) || error) {
        ::close(lock);
        return std::nullopt;
    }
    return Staging(folder, folder / graph().filename(), weights().filename().string(), lock);
}

bool OptimizedGraphFile::commit(const Staging& staging) const
{
    const fs::path stagedWeights = staging.folder() / staging.weightsName();
    const auto graphBytes = fileSize(staging.graph());
    const auto weightsBytes = fileSize(stagedWeights);
    // Both files must be measured and on the disk before anything saved is touched. A failure here
    // also drops the previous copy.
    if (!graphBytes || !weightsBytes || !flushToDisk(staging.graph()) || !flushToDisk(stagedWeights)) {
        remove();
        return false;
    }
    try {
        std::error_code error;
        // Without its record the old copy is void. If the process dies between the two
        // replacements below, new weights lie beside the old graph, but isCurrent finds no record
        // and refuses the pair.
        fs::remove(record(), error);
        replaceFile(stagedWeights, weights());
        replaceFile(staging.graph(), graph());
        writeFileAtomically(record(), recordOf(m_origin, *graphBytes, *weightsBytes).dump());
        return true;
    } catch (const std::exception&) {
        remove();
        return false;
    }
}

void OptimizedGraphFile::remove() const noexcept
{
    std::error_code error;
    // The record goes first here too, so an interrupted removal leaves none that vouches for
    // missing files. Errors are ignored, and a file that is not there is not one.
    fs::remove(record(), error);
    fs::remove(graph(), error);
    fs::remove(weights(), error);
}

OptimizedGraphFile::Staging::Staging(fs::path folder, fs::path graph, std::string weightsName, int lock)
    : m_folder(std::move(folder))
    , m_graph(std::move(graph))
    , m_weightsName(std::move(weightsName))
    , m_lock(lock)
{
}

OptimizedGraphFile::Staging::Staging(Staging&& other) noexcept
    : m_folder(std::move(other.m_folder))
    , m_graph(std::move(other.m_graph))
    , m_weightsName(std::move(other.m_weightsName))
    , m_lock(std::exchange(other.m_lock, -1))
{
    // A moved-from path has an unspecified value, so it is cleared explicitly; otherwise the
    // destructor of other could delete the folder that now belongs to this object.
    other.m_folder.clear();
}

OptimizedGraphFile::Staging::~Staging()
{
    // The folder goes before the lock, so the next process to get the lock does not meet it.
    if (!m_folder.empty())
        removeAll(m_folder);
    if (m_lock >= 0)
        ::close(m_lock);
}

} // namespace platform
