#include "Platform/Base/Sha256.h"

#include <array>
#include <stdexcept>

#include <openssl/evp.h>

namespace platform {

struct Sha256::Context {
    EVP_MD_CTX* digest = EVP_MD_CTX_new();
    ~Context() { EVP_MD_CTX_free(digest); }
};

Sha256::Sha256()
    : m_context(std::make_unique<Context>())
{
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

std::string Sha256::finish()
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest {};
    unsigned int length = 0;
    EVP_DigestFinal_ex(m_context->digest, digest.data(), &length);
    static constexpr char hexDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(size_t { length } * 2);
    for (unsigned int index = 0; index < length; ++index) {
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

} // namespace platform
