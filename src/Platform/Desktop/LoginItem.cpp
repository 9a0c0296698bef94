#include "Platform/Desktop/LoginItem.h"

#include <sstream>
#include <system_error>

#include "Platform/Base/FileError.h"
#include "Platform/Base/Files.h"
#include "Platform/Desktop/PrivateFiles.h"

namespace platform {
namespace fs = std::filesystem;

namespace {

// Quotes an Exec argument as the desktop-entry standard reads it: inside
// double quotes ", `, $ and \ take a backslash, % is doubled, and then every
// backslash is doubled once more by the general string escaping.
std::string quotedArgument(const std::string& argument)
{
    std::string quoted = "\"";
    for (char character : argument) {
        if (character == '"' || character == '`' || character == '$')
            quoted += "\\\\";
        if (character == '\\')
            quoted += "\\\\\\\\";
        else if (character == '%')
            quoted += "%%";
        else
            quoted += character;
    }
    return quoted + "\"";
}

// True when a line of the entry switches it off for every desktop.
bool disablesEntry(std::string line)
{
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r'))
        line.pop_back();
    return line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false";
}

fs::path runningExecutable()
{
    std::error_code error;
    fs::path executable = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path("tessivar") : executable;
}

} // namespace

AutostartLoginItem::AutostartLoginItem(fs::path entryFile, fs::path executable)
    : m_entryFile(std::move(entryFile))
    , m_executable(std::move(executable))
{
}

AutostartLoginItem& AutostartLoginItem::standard()
{
    static AutostartLoginItem item(defaultEntryFile(), runningExecutable());
    return item;
}

fs::path AutostartLoginItem::defaultEntryFile()
{
    return userConfigDirectory() / "autostart" / "tessivar.desktop";
}

LoginItemStatus AutostartLoginItem::status() const
{
    std::string text;
    try {
        text = readFile(m_entryFile);
    } catch (const FileError&) {
        return LoginItemStatus::notRegistered;
    }
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (disablesEntry(line))
            return LoginItemStatus::notRegistered;
    }
    return LoginItemStatus::enabled;
}

std::string AutostartLoginItem::entryText() const
{
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Tessivar\n"
           "Comment=Dictation for every application\n"
           "Exec="
        + quotedArgument(m_executable.string())
        + "\n"
          "Icon=tessivar\n"
          "Terminal=false\n"
          "X-GNOME-Autostart-enabled=true\n";
}

void AutostartLoginItem::registerItem()
{
    createDirectories(m_entryFile.parent_path());
    writeFileAtomically(m_entryFile, entryText());
}

void AutostartLoginItem::unregisterItem()
{
    std::error_code error;
    fs::remove(m_entryFile, error);
    if (error)
        throw FileError::fromSystem(error, m_entryFile, "remove", true);
}

} // namespace platform
