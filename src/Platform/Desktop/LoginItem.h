// Starting the application when the user logs in. On Linux this is an XDG
// autostart entry, $XDG_CONFIG_HOME/autostart/tessivar.desktop, which every
// desktop that follows the standard reads at login.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace platform {

enum class LoginItemStatus { enabled, notRegistered, requiresApproval, notFound };

class LoginItem {
public:
    virtual ~LoginItem() = default;
    virtual LoginItemStatus status() const = 0;
    // Both throw FileError when the entry cannot be written or removed.
    virtual void registerItem() = 0;
    virtual void unregisterItem() = 0;
};

class AutostartLoginItem final : public LoginItem {
public:
    // executable: the program the entry starts.
    AutostartLoginItem(std::filesystem::path entryFile, std::filesystem::path executable);

    // The entry of this user for the running program.
    static AutostartLoginItem& standard();
    static std::filesystem::path defaultEntryFile();

    LoginItemStatus status() const override;
    void registerItem() override;
    void unregisterItem() override;

    // The entry's text; the path is quoted as the desktop-entry standard asks.
    std::string entryText() const;

private:
    std::filesystem::path m_entryFile;
    std::filesystem::path m_executable;
};

} // namespace platform
