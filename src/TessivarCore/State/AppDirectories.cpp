/*
 * Prepares the application's folders and appends text to files through POSIX calls. Folder
 * creation passes each path to ensureDirectory(), which accepts an existing directory and refuses
 * anything else in its place. Failures leave as exceptions that carry the path.
 */
#include "TessivarCore/State/AppDirectories.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "Platform/Base/FileError.h"
#include "Platform/Base/Files.h"
#include "Platform/Desktop/PrivateFiles.h"
#include "TessivarCore/CoreLog.h"

namespace tessivar {
namespace fs = std::filesystem;

namespace {

const platform::Logger logger = coreLogger("FileManager");

void ensureDirectory(const fs::path& folder)
{
    std::error_code error;
    // This overload reports through error instead of throwing, so a missing folder simply leads on
    // to creation. It follows symbolic links: a link to a directory counts as one.
    const auto status = fs::status(folder, error);
    if (fs::exists(status)) {
        if (!fs::is_directory(status)) {
            logger.error("[FileManager] ❌ Path exists but is not a directory: " + folder.string());
            throw AppDirectoriesError(folder);
        }
        logger.info("[FileManager] Directory already exists: " + folder.string());
        return;
    }
    platform::createPrivateDirectories(folder);
    logger.info("[FileManager] ✅ Created directory: " + folder.string());
}

std::error_code lastError()
{
    return { errno, std::generic_category() };
}

} // namespace

AppDirectoriesError::AppDirectoriesError(const fs::path& path)
    : std::runtime_error("Path exists but is not a directory: " + path.string())
    , m_path(path)
{
}

fs::path tessivarDocumentsURL()
{
    return platform::applicationSupportDirectory() / "Tessivar";
}

void createAppDirectories()
{
    createAppDirectories(tessivarDocumentsURL());
}

void createAppDirectories(const fs::path& applicationFolder)
{
    for (const auto& folder : { applicationFolder, applicationFolder / "Models", applicationFolder / "Transcripts" })
        ensureDirectory(folder);
}

void appendToFile(std::string_view text, const fs::path& path)
{
    // O_APPEND puts each write at the current end of the file. The mode 0600 applies only when the
    // file is created; an existing file keeps its permissions.
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor < 0)
        throw platform::FileError::fromSystem(lastError(), path, "append to", true);
    while (!text.empty()) {
        const ssize_t written = ::write(descriptor, text.data(), text.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0) {
            // Read before close(), which may change errno.
            const auto error = lastError();
            ::close(descriptor);
            throw platform::FileError::fromSystem(error, path, "append to", true);
        }
        // A write may take only part of the text: if 3 of the 5 bytes of "hello" are written, the
        // next pass writes "lo".
        text.remove_prefix(static_cast<size_t>(written));
    }
    // Some file systems report a failed write only at close.
    if (::close(descriptor) != 0)
        throw platform::FileError::fromSystem(lastError(), path, "append to", true);
}

} // namespace tessivar
