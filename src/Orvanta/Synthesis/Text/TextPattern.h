// A regular expression of the text rules (ICU syntax), compiled once and
// shared between threads, and the rewrite of all its matches in one pass.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace orvanta {

class TextPattern {
public:
    // The replacement of the current match, or nothing to leave it as it stands.
    using Replacement = std::function<std::optional<icu::UnicodeString>(const icu::RegexMatcher& match)>;

    // Throws std::logic_error: every pattern is fixed, so a failure is a bug.
    explicit TextPattern(const icu::UnicodeString& source, uint32_t flags = 0);

    bool matches(const icu::UnicodeString& text) const;

    // Every match of the text, found on the text as given, replaced by what
    // replacement answers. Built in one pass, so many matches cost no more
    // than a few.
    icu::UnicodeString rewrite(const icu::UnicodeString& text, const Replacement& replacement) const;
    // Every match replaced by a template with $1-style group references.
    icu::UnicodeString replaceAll(const icu::UnicodeString& text, const icu::UnicodeString& replacement) const;

private:
    std::unique_ptr<icu::RegexPattern> m_pattern;
};

// The text with every regular-expression metacharacter quoted.
icu::UnicodeString escapedPattern(const icu::UnicodeString& literal);

} // namespace orvanta
