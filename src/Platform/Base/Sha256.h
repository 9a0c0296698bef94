// A SHA-256 digest computed piece by piece, for checking files while they
// stream to disk without holding them in memory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(Sha256&&) noexcept;
    Sha256& operator=(Sha256&&) noexcept;

    void update(std::string_view bytes);
    // Adds the first length bytes of a file, read in pieces. Throws FileError
    // when the file cannot be read or is shorter.
    void updateFromFile(const std::filesystem::path& file, std::uint64_t length);

    // The digest of everything given so far, as 64 lower-case hex digits. The
    // object is spent afterwards; make a new one for the next digest.
    std::string finish();

    // The digest of one piece of memory.
    static std::string of(std::string_view bytes);
    // The digest of a whole file; throws FileError.
    static std::string ofFile(const std::filesystem::path& file);

private:
    struct Context;
    std::unique_ptr<Context> m_context;
};

} // namespace platform
