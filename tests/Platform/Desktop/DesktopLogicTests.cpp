/*
 * Checks the desktop decisions that can be tested without a window system: wording, chord names,
 * the clipboard formats worth reading, the paste chord for a window class, the lookup of desktop
 * entries and the start of a settings program. The first four are pure functions, compared with
 * tables of input and expected result. The last two work on a temporary folder, which a test fills
 * with entry files or with small scripts that stand in for the settings programs and is then given
 * to the index or set as PATH.
 */
#include "Platform/Desktop/DesktopEntryIndex.h"
#include "Platform/Desktop/KeyCombination.h"
#include "Platform/Desktop/PasteChord.h"
#include "Platform/Desktop/SettingsLinks.h"
#include "Platform/Desktop/Wording.h"
#include "Platform/Desktop/X11SelectionReader.h"
#include "Support/ScopedEnvironment.h"
#include "Support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace {

using namespace platform;

TEST(Wording, RewordsOnlyWhatWouldMislead)
{
    // Words change only when they stand alone: "Option" becomes "Alt" while "Options" and
    // "Optional" stay, and "Mac" changes while "Machine" and "Macintosh" do not. Key symbols are
    // replaced even when joined to a letter, so the command sign before V gives "CtrlV".
    const std::pair<const char*, const char*> cases[] = {
        { "Press Option+Space", "Press Alt+Space" },
        { "Press \u2325 Space or \u2318V", "Press Alt Space or CtrlV" },
        { "Requires macOS 26", "Requires Linux 26" },
        { "Your Mac stays private", "Your computer stays private" },
        { "Machine learning on a Macintosh", "Machine learning on a Macintosh" },
        { "Options and Optional stay", "Options and Optional stay" },
        { "Saved in ~/Library/Application Support/Tessivar", "Saved in ~/.local/share/Tessivar" },
        { "Use Apple Intelligence", "Use the on-device model" },
        { "\U0001F446 Look for a notification banner at the top of your screen",
            "Waiting for your desktop's notification service" },
        { "Click \"Options\" then \"Allow\" to enable notifications",
            "If none is running, start one, or turn notifications on in your desktop's settings" },
        { "", "" },
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(reworded(text), expected) << text;
}

TEST(KeyCombination, NamesModifiersInOrderBeforeTheKey)
{
    // The extra parentheses keep the preprocessor from taking the commas inside the braces as
    // separators of macro arguments.
    EXPECT_EQ((KeyCombination { "space", modifiers({ Modifier::alt }) }.description()), "Alt+Space");
    EXPECT_EQ(
        (KeyCombination { "space", modifiers({ Modifier::alt, Modifier::control }) }.description()), "Ctrl+Alt+Space");
    // The order in which modifiers are listed does not matter, Ctrl comes first either way, and a
    // key of one letter is shown as a capital.
    EXPECT_EQ(
        (KeyCombination { "v", modifiers({ Modifier::shift, Modifier::control }) }.description()), "Ctrl+Shift+V");
}

TEST(SelectionTargets, KeepTheDataOnceAndLeaveOutRequestsAndResources)
{
    // Builds an expected entry: the target to ask the owner for, the format its data is filed
    // under, and whether the bytes are Latin-1 or to be taken as they are.
    const auto kept = [](std::string target, std::string format, bool latin1 = false) {
        return SelectionTarget { std::move(target), std::move(format),
            latin1 ? SelectionTarget::Encoding::latin1 : SelectionTarget::Encoding::asIs };
    };
    // Each format is kept once, from its best target: UTF8_STRING stands for text/plain before
    // STRING or text/plain itself, and STRING serves only when nothing better is offered. The form
    // with a charset counts as a format of its own. Order is compared too: in the browser's case
    // the text comes first although it was offered after HTML and image.
    const std::pair<std::vector<std::string>, std::vector<SelectionTarget>> cases[] = {
        // What a GTK editor offers for copied text.
        { { "TIMESTAMP", "TARGETS", "MULTIPLE", "SAVE_TARGETS", "UTF8_STRING", "COMPOUND_TEXT", "TEXT", "STRING",
              "text/plain;charset=utf-8", "text/plain" },
            { kept("UTF8_STRING", "text/plain"), kept("text/plain;charset=utf-8", "text/plain;charset=utf-8") } },
        // An old program with Latin-1 text alone.
        { { "TARGETS", "STRING" }, { kept("STRING", "text/plain", true) } },
        { { "text/plain" }, { kept("text/plain", "text/plain") } },
        // A browser's rich copy, and an image that is a server resource besides.
        { { "TARGETS", "text/html", "image/png", "PIXMAP", "UTF8_STRING", "text/html" },
            { kept("UTF8_STRING", "text/plain"), kept("text/html", "text/html"), kept("image/png", "image/png") } },
        { { "TARGETS", "TIMESTAMP", "PIXMAP", "BITMAP" }, {} },
        { {}, {} },
    };
    for (const auto& [offered, expected] : cases) {
        // back() on an empty vector is undefined, and the last case offers nothing.
        SCOPED_TRACE(offered.empty() ? "" : offered.back());
        EXPECT_EQ(targetsWorthReading(offered), expected);
    }
}

TEST(PasteChord, TerminalsGetTheirOwnChord)
{
    const KeyCombination controlV { "v", modifiers({ Modifier::control }) };
    const KeyCombination controlShiftV { "v", modifiers({ Modifier::control, Modifier::shift }) };
    const KeyCombination shiftInsert { "Insert", modifiers({ Modifier::shift }) };
    // Chord and selection belong together: XTerm and URxvt get Shift+Insert, which pastes the
    // primary selection, so the text has to be put there and not on the clipboard. An empty window
    // class gets the ordinary Ctrl+V.
    const std::tuple<const char*, KeyCombination, Selection> cases[] = {
        { "Mousepad", controlV, Selection::clipboard },
        { "firefox-esr", controlV, Selection::clipboard },
        { "", controlV, Selection::clipboard },
        { "Gnome-terminal", controlShiftV, Selection::clipboard },
        { "konsole", controlShiftV, Selection::clipboard },
        { "XTerm", shiftInsert, Selection::primary },
        { "URxvt", shiftInsert, Selection::primary },
    };
    for (const auto& [windowClass, keys, selection] : cases) {
        const PasteChord chord = pasteChordFor(windowClass);
        EXPECT_EQ(chord.keys, keys) << windowClass;
        EXPECT_EQ(chord.selection, selection) << windowClass;
    }
}

class DesktopEntryIndexTest : public testing::Test {
protected:
    void writeEntry(const std::string& relativePath, const std::string& body)
    {
        const auto path = folder.path() / relativePath;
        std::filesystem::create_directories(path.parent_path());
        // The stream is a temporary, so the file is written out and closed at the end of this
        // statement, before an index can read it.
        std::ofstream(path) << body;
    }

    testing_support::TemporaryDirectory folder;
};

TEST_F(DesktopEntryIndexTest, MatchesWindowsByStartupClassThenByIdentifier)
{
    writeEntry("org.xfce.mousepad.desktop", "[Desktop Entry]\nName=Mousepad\nIcon=org.xfce.mousepad\n");
    writeEntry("debian-xterm.desktop", "[Desktop Entry]\nName=XTerm\nStartupWMClass=XTerm\n");
    // An entry in a subfolder gets an identifier with the slash turned into a dash, here
    // "kde-konsole". The action group has a Name of its own, which must not replace "Konsole".
    writeEntry("kde/konsole.desktop", "[Desktop Entry]\nName=Konsole\n[Desktop Action new]\nName=New Window\n");
    writeEntry("hidden.desktop", "[Desktop Entry]\nName=Hidden\nHidden=true\n");
    writeEntry("notes.txt", "[Desktop Entry]\nName=Not an entry\n");
    DesktopEntryIndex index({ folder.path() });
    // Without this wait, a lookup that finds nothing could just mean that the entries were not
    // read yet.
    index.waitUntilRead();

    // This entry has no StartupWMClass and is found all the same, though its identifier only ends
    // in the window's name.
    EXPECT_EQ(index.find("Mousepad", "mousepad")->identifier, "org.xfce.mousepad");
    EXPECT_EQ(index.find("XTerm", "xterm")->name, "XTerm");
    const auto konsole = index.find("konsole", "konsole");
    ASSERT_TRUE(konsole);
    EXPECT_EQ(konsole->identifier, "kde-konsole");
    EXPECT_EQ(konsole->name, "Konsole") << "a later group must not overwrite the entry's own name";
    // Hidden=true takes an entry out even though its identifier matches, and notes.txt is left out
    // for lack of the .desktop suffix.
    EXPECT_FALSE(index.find("Hidden", "hidden"));
    EXPECT_FALSE(index.find("notes", "notes"));
    EXPECT_FALSE(index.find("Unknown", "unknown"));
}

class SettingsLinksTest : public testing::Test {
protected:
    // A settings program that writes its arguments where the test can read them.
    void installProgram(const std::string& name)
    {
        const auto program = folder.path() / name;
        // The script puts a bar after each argument so that their boundaries can be seen: a and b
        // would give "a|b|", while one argument "a b" gives "a b|".
        std::ofstream(program) << "#!/bin/sh\nprintf '%s|' \"$@\" > \"" << (folder.path() / "arguments").string()
                               << "\"\n";
        // Without the execute permission the script could not be started as a program.
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    }

    // The program runs on its own after open() returns, so this waits up to 100 times 20 ms, two
    // seconds, for its file. If none appears the result is empty and the caller's comparison
    // fails.
    std::string argumentsWhenStarted()
    {
        const auto file = folder.path() / "arguments";
        for (int attempt = 0; attempt < 100 && !std::filesystem::exists(file); ++attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::ifstream stream(file);
        return { std::istreambuf_iterator<char>(stream), {} };
    }

    testing_support::TemporaryDirectory folder;
    testing_support::ScopedEnvironment environment;
};

TEST_F(SettingsLinksTest, StartsTheDesktopsOwnProgramAtThePane)
{
    installProgram("gnome-control-center");
    installProgram("pavucontrol");
    // PATH holds the test folder alone, so programs installed on the machine cannot interfere. The
    // desktop variable is a list separated by colons, and GNOME has to be recognised as its second
    // item.
    environment.set("PATH", folder.path().string()).set("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
    EXPECT_TRUE(DesktopSettingsLinks().open(SettingsPane::microphonePrivacy));
    EXPECT_EQ(argumentsWhenStarted(), "sound|") << "the arguments arrive as they are, with no shell between";
}

TEST_F(SettingsLinksTest, FallsBackToAnotherInstalledProgramAndAnswersFalseWithoutAny)
{
    installProgram("pavucontrol");
    environment.set("PATH", folder.path().string()).set("XDG_CURRENT_DESKTOP", "KDE");
    EXPECT_TRUE(DesktopSettingsLinks().open(SettingsPane::microphonePrivacy));
    EXPECT_EQ(argumentsWhenStarted(), "--tab=4|");
    // pavucontrol, the only program on PATH, serves the microphone pane but neither of these.
    EXPECT_FALSE(DesktopSettingsLinks().open(SettingsPane::accessibilityPrivacy));
    EXPECT_FALSE(DesktopSettingsLinks().open(SettingsPane::onDeviceModel));
}

} // namespace
