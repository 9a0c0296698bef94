// The application's own folder, "Tessivar" in the user's data folder, with the
// sub-folders made at start-up, and appending text to a file.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string_view>

namespace tessivar {

// A place for one of the application's folders is taken by something else.
class AppDirectoriesError : public std::runtime_error {
public:
    static constexpr std::string_view domain = "TessivarFileManager";
    static constexpr int code = 1;

    explicit AppDirectoriesError(const std::filesystem::path& path);
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// The application's folder; computed on every call, creates nothing.
std::filesystem::path tessivarDocumentsURL();

// Makes the application folder and its "Models" and "Transcripts" folders,
// in that order, each readable by the user only; the first failure ends it
// (AppDirectoriesError, or platform::FileError from the file system).
void createAppDirectories();
void createAppDirectories(const std::filesystem::path& applicationFolder);

// Appends text to the file at path, creating the file when it is missing.
// Throws platform::FileError; a missing parent folder is not created.
void appendToFile(std::string_view text, const std::filesystem::path& path);

} // namespace tessivar
