// What the History tab shows, decided without a widget: the records of the
// last load in the store's order, the search over them, and which of its
// contents applies (loading, an unreadable folder, no history, no match, or
// the list). The search lower-cases the query and each record's texts and
// names and keeps the records that contain it; the records' lower-cased
// texts are made once per load, so a keystroke only compares.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "TessivarCore/History/TranscriptionHistoryStore.h"

namespace tessivar {

class HistoryBrowser {
public:
    enum class Content { loading, unreadable, empty, noResults, list };

    // A load starts: the loading view shows until it finishes.
    void startLoading();
    // The store's answer replaces what was loaded; the search stays.
    void finishLoading(TranscriptionHistoryStore::Listing listing);
    void setSearchText(std::string text);

    const std::string& searchText() const { return m_searchText; }
    bool isLoading() const { return m_isLoading; }
    Content content() const;
    const std::vector<TranscriptionRecord>& records() const { return m_records; }
    // Positions in records() of the records that match, in their order.
    const std::vector<std::size_t>& matches() const { return m_matches; }
    // The sentence for an unreadable folder.
    const std::optional<std::string>& problem() const { return m_problem; }
    // "12 transcriptions", of all loaded records; none while loading or
    // when the folder could not be read.
    std::optional<std::string> countText() const;

private:
    struct SearchTexts {
        std::string rawText;
        std::string processedText;
        std::optional<std::string> appName;
        std::optional<std::string> personaName;
    };
    void refilter();
    static bool matches(const SearchTexts& texts, const std::string& query);

    std::vector<TranscriptionRecord> m_records;
    std::vector<SearchTexts> m_searchTexts;
    std::vector<std::size_t> m_matches;
    std::optional<std::string> m_problem;
    std::string m_searchText;
    bool m_isLoading = true;
};

// The full Unicode lower case, the same in every locale.
std::string lowercasedForSearch(const std::string& text);

} // namespace tessivar
