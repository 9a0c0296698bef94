// Registers the brand typeface's font files with the application's font
// database at launch, before the first window is built. The files come from
// the installed share folder or, in a build tree, from the folder that the
// set-up script fills; a family already installed for the user needs none.
// Without any of them the system font serves, and only the log says so.
#pragma once

#include <filesystem>
#include <vector>

namespace tessivar {

class FontLoader {
public:
    // The folders searched, in order, beside the running program.
    static std::vector<std::filesystem::path> fontFolders();

    // Registers every ".ttf" file below the first folder that has any;
    // returns the number registered. Needs a QGuiApplication.
    static int registerFonts();
    static int registerFonts(const std::vector<std::filesystem::path>& folders);
};

} // namespace tessivar
