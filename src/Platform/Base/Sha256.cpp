/*
 * Feeds bytes to an OpenSSL digest and gives the result as lowercase hex. Successive updates hash
 * as one run of bytes, so text and file contents can be combined in one digest. finish() ends the
 * digest and does not start it again, which is why of() and ofFile() make a fresh object for each
 * result.
 */
#include "Platform/Base/Sha256.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include "Platform/Base/FileError.h"

namespace platform {
namespace {

// Large enough that reading a model of hundreds of megabytes costs few calls.
constexpr size_t fileReadBytes = size_t { 1024 } * 1024;

} // namespace

struct Sha256::Context {
    EVP_MD_CTX* digest = EVP_MD_CTX_new();
    ~Context() { EVP_MD_CTX_free(digest); }
};

Sha256::Sha256()
    : m_context(std::make_unique<Context>())
{
    // If this throws, the context is still freed, because m_context is already built.
    if (m_context->digest == nullptr || EVP_DigestInit_ex(m_context->digest, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 is not available");
}

Sha256::~Sha256() = default;
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;

void Sha256::update(std::string_view bytes)
{
    EVP_DigestUpdate(m_context->digest, bytes.data(), bytes.size());
}

// Hashes the first length bytes and ignores what follows them. A failure partway leaves the bytes
// already read in the digest, so the object should then be dropped.
void Sha256::updateFromFile(const std::filesystem::path& file, std::uint64_t length)
{
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        throw FileError::fromSystem({ errno, std::generic_category() }, file, "read", false);
    std::vector<char> buffer(fileReadBytes);
    std::uint64_t remaining = length;
    int readError = 0;
    while (remaining > 0) {
        const ssize_t got = ::read(descriptor, buffer.data(), std::min<std::uint64_t>(buffer.size(), remaining));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            // errno is saved because close() may change it; 0 marks a file that ended too soon,
            // which is reported by the check on remaining.
            readError = got < 0 ? errno : 0;
            break;
        }
        update({ buffer.data(), static_cast<size_t>(got) });
        remaining -= static_cast<std::uint64_t>(got);
    }
    ::close(descriptor);
    if (readError != 0)
        throw FileError::fromSystem({ readError, std::generic_category() }, file, "read", false);
    if (remaining > 0)
        throw FileError(FileError::Kind::readCorruptFile, file, "The file " + file.string() + " ended early");
}

std::string Sha256::finish()
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest {};
    unsigned int length = 0;
    EVP_DigestFinal_ex(m_context->digest, digest.data(), &length);
    static constexpr char hexDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(size_t { length } * 2);
    for (unsigned int index = 0; index < length; ++index) {
        // The upper four bits come first: the byte 0xa7 gives "a", then "7". The 32 bytes of a
        // SHA-256 digest make 64 characters.
        text.push_back(hexDigits[digest[index] >> 4]);
        text.push_back(hexDigits[digest[index] & 0x0f]);
    }
    return text;
}

std::string Sha256::of(std::string_view bytes)
{
    Sha256 digest;
    digest.update(bytes);
    return digest.finish();
}

std::string Sha256::ofFile(const std::filesystem::path& file)
{
    std::error_code error;
    // The size is fixed here: a file that shrinks before it is read fails as ended early, and one
    // that grows is hashed up to its old length.
    const auto size = std::filesystem::file_size(file, error);
    if (error)
        throw FileError::fromSystem(error, file, "read", false);
    Sha256 digest;
    digest.updateFromFile(file, size);
    return digest.finish();
}

} // namespace platform
