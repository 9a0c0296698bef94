// An error identified by a domain and a numeric code, with a fixed English
// description: the form in which the aligned-array helpers of recognition
// report their failures (domain "ANEOptimizer", codes -1 to -3).
#pragma once

#include <stdexcept>
#include <string>

namespace orvanta {

class DomainError : public std::runtime_error {
public:
    DomainError(std::string domain, int code, const std::string& description)
        : std::runtime_error(description)
        , m_domain(std::move(domain))
        , m_code(code)
    {
    }

    const std::string& domain() const { return m_domain; }
    int code() const { return m_code; }

private:
    std::string m_domain;
    int m_code;
};

} // namespace orvanta
