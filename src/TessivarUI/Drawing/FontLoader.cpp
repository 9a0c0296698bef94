/*
 * Finds the brand font files and adds them to the application's font database. The folders are
 * tried in order, and the first one that holds files is the only one used. Failures are logged
 * rather than thrown, and the program carries on with whatever fonts it has.
 */
#include "TessivarUI/Drawing/FontLoader.h"

#include <algorithm>
#include <system_error>

#include <QFontDatabase>
#include <QStringList>
#include <fmt/format.h>

#include "TessivarCore/CoreLog.h"
#include "TessivarUI/Drawing/BrandFont.h"

namespace tessivar {
namespace fs = std::filesystem;

namespace {

const platform::Logger logger = coreLogger("FontLoader");

std::vector<fs::path> fontFilesBelow(const fs::path& folder)
{
    std::vector<fs::path> files;
    std::error_code error;
    // The error code overloads keep a missing or unreadable folder from throwing: the walk ends
    // and the files found so far are returned. The suffix test is case-sensitive, so ".TTF" is
    // passed over.
    for (fs::recursive_directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        if (entry->path().extension() == ".ttf")
            files.push_back(entry->path());
    }
    // Directory order is unspecified; sorting makes the registration order and the log repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

bool isFamilyInstalled()
{
    return QFontDatabase::families().contains(QString::fromUtf8(brandFontFamily.data()));
}

} // namespace

std::vector<fs::path> FontLoader::fontFolders()
{
    std::error_code error;
    // Linux's link to the running executable. For a program in /usr/bin the first folder below
    // comes to /usr/share/tessivar/fonts.
    const fs::path programFolder = fs::read_symlink("/proc/self/exe", error).parent_path();
    if (error)
        return {};
    return { programFolder / ".." / "share" / "tessivar" / "fonts", programFolder / ".." / ".." / ".deps" / "fonts" };
}

int FontLoader::registerFonts()
{
    return registerFonts(fontFolders());
}

int FontLoader::registerFonts(const std::vector<fs::path>& folders)
{
    std::vector<fs::path> files;
    for (const auto& folder : folders) {
        files = fontFilesBelow(folder);
        if (!files.empty()) {
            logger.info("[FontLoader] ✅ Found fonts in " + folder.lexically_normal().string());
            break;
        }
    }
    if (files.empty()) {
        if (isFamilyInstalled()) {
            logger.info("[FontLoader] ✅ Albert Sans is installed for the user");
            // Zero is also the result when the family is already installed, so it does not by
            // itself mean that the brand face is absent.
            return 0;
        }
        logger.info("[FontLoader] ⚠️ No font files found - using system fonts as fallback");
        logger.info("[FontLoader] This is acceptable; app will use system default fonts");
        return 0;
    }
    logger.info(fmt::format("[FontLoader] Found {} font files", files.size()));
    int registered = 0;
    for (const auto& file : files) {
        // Qt returns -1 for a file it cannot load; the remaining files are still tried.
        if (QFontDatabase::addApplicationFont(QString::fromStdString(file.string())) >= 0) {
            logger.info("[FontLoader] ✅ Registered font: " + file.filename().string());
            ++registered;
        } else {
            logger.info(
                "[FontLoader] ❌ Failed to register font: " + file.filename().string() + " - not a usable font file");
        }
    }
    if (registered > 0)
        logger.info(fmt::format("[FontLoader] ✅ Successfully registered {}/{} fonts", registered, files.size()));
    else
        logger.info("[FontLoader] ⚠️ No fonts registered successfully - app will use system fonts");
    return registered;
}

} // namespace tessivar
