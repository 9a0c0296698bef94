/*
 * Drives the login item against entry files in throwaway folders, so the user's own autostart
 * folder is not touched. Registering writes the file and unregistering deletes it, while the
 * status is judged from the file's contents, so an entry that exists but is switched off counts as
 * not registered.
 */
#include <gtest/gtest.h>

#include "Platform/Base/FileError.h"
#include "Platform/Base/Files.h"
#include "Platform/Desktop/LoginItem.h"
#include "Support/TemporaryDirectory.h"

namespace {

using platform::AutostartLoginItem;
using platform::LoginItemStatus;
using testing_support::TemporaryDirectory;

TEST(AutostartLoginItem, RegisterWritesAnEntryThatUnregisterRemoves)
{
    TemporaryDirectory folder;
    const auto entry = folder / "autostart" / "tessivar.desktop";
    AutostartLoginItem item(entry, "/opt/My Apps/tessivar");
    EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);

    item.registerItem();
    EXPECT_EQ(item.status(), LoginItemStatus::enabled);
    const std::string text = platform::readFile(entry);
    EXPECT_TRUE(text.starts_with("[Desktop Entry]\nType=Application\n"));
    EXPECT_NE(text.find("\nExec=\"/opt/My Apps/tessivar\"\n"), std::string::npos) << text;

    item.unregisterItem();
    EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);
    EXPECT_NO_THROW(item.unregisterItem());
}

TEST(AutostartLoginItem, ExecQuotesWhatTheDesktopWouldExpand)
{
    AutostartLoginItem item("unused", "/home/a$b/100%/x\\y/\"q\"");
    EXPECT_NE(item.entryText().find("Exec=\"/home/a\\\\$b/100%%/x\\\\\\\\y/\\\\\"q\\\\\"\"\n"), std::string::npos)
        << item.entryText();
}

TEST(AutostartLoginItem, EntrySwitchedOffByTheDesktopIsNotEnabled)
{
    for (const char* line : { "Hidden=true", "X-GNOME-Autostart-enabled=false" }) {
        TemporaryDirectory folder;
        const auto entry = folder / "tessivar.desktop";
        platform::writeFileAtomically(entry, std::string("[Desktop Entry]\nType=Application\n") + line + "\n");
        EXPECT_EQ(AutostartLoginItem(entry, "/usr/bin/tessivar").status(), LoginItemStatus::notRegistered) << line;
    }
}

TEST(AutostartLoginItem, UnwritableFolderThrows)
{
    TemporaryDirectory folder;
    // A plain file holds the name that the entry's parent folder needs.
    platform::writeFileAtomically(folder / "autostart", "a file in the folder's place");
    AutostartLoginItem item(folder / "autostart" / "tessivar.desktop", "/usr/bin/tessivar");
    EXPECT_THROW(item.registerItem(), platform::FileError);
    EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);
}

} // namespace
