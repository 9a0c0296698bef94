// The shape the program's errors share: a kind from the error's own closed
// list, the text that kind carries (a reason, a name, a path; empty for kinds
// that carry none) and what() as the sentence for people, made once when the
// error is made. Each named error derives from it and keeps its own kinds,
// sentences and accessors; callers catch it by its name or as
// std::runtime_error.
#pragma once

#include <stdexcept>
#include <string>

namespace platform {

template <typename KindType> class KindedError : public std::runtime_error {
public:
    using Kind = KindType;

    KindedError(Kind kind, const std::string& description, std::string message = {})
        : std::runtime_error(description)
        , m_kind(kind)
        , m_message(std::move(message))
    {
    }

    Kind kind() const noexcept { return m_kind; }
    const std::string& message() const noexcept { return m_message; }

private:
    Kind m_kind;
    std::string m_message;
};

} // namespace platform
