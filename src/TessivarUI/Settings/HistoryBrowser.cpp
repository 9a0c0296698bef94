/*
 * Keeps three lists that belong together: the loaded records, their lower-cased texts at the same
 * positions, and the positions that match the search. A load ends in finishLoading, which rebuilds
 * the first two and then filters; a change of search text filters again over the same lower-cased
 * texts. The view to show is worked out on request from the loading flag, the problem and these
 * lists.
 */
#include "TessivarUI/Settings/HistoryBrowser.h"

#include <QString>

#include <algorithm>

namespace tessivar {
namespace {

std::optional<std::string> lowercased(const std::optional<std::string>& text)
{
    if (!text)
        return std::nullopt;
    return lowercasedForSearch(*text);
}

bool holds(const std::optional<std::string>& text, const std::string& query)
{
    // A missing name matches no query; a present one matches wherever the query occurs in it.
    return text && text->find(query) != std::string::npos;
}

} // namespace

std::string lowercasedForSearch(const std::string& text)
{
    // Most dictations are plain ASCII, whose lower case needs no Unicode tables.
    const bool ascii
        = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    // One byte of 0x80 or more sends the whole text through Qt, because a UTF-8 letter outside
    // ASCII spans several bytes.
    if (!ascii)
        return QString::fromStdString(text).toLower().toStdString();
    std::string lowered(text);
    for (char& c : lowered) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return lowered;
}

void HistoryBrowser::startLoading()
{
    m_isLoading = true;
}

void HistoryBrowser::finishLoading(TranscriptionHistoryStore::Listing listing)
{
    m_records = std::move(listing.records);
    m_problem = std::move(listing.problem);
    m_searchTexts.clear();
    m_searchTexts.reserve(m_records.size());
    for (const TranscriptionRecord& record : m_records) {
        m_searchTexts.push_back({ lowercasedForSearch(record.rawText), lowercasedForSearch(record.processedText),
            lowercased(record.appName), lowercased(record.personaName) });
    }
    m_isLoading = false;
    // Must follow the loop above, since the filter walks m_searchTexts.
    refilter();
}

void HistoryBrowser::setSearchText(std::string text)
{
    m_searchText = std::move(text);
    refilter();
}

HistoryBrowser::Content HistoryBrowser::content() const
{
    // Asked first, because the previous load's records and problem stay in place until the next
    // load finishes.
    if (m_isLoading)
        return Content::loading;
    if (m_problem)
        return Content::unreadable;
    if (m_records.empty())
        return Content::empty;
    if (m_matches.empty())
        return Content::noResults;
    return Content::list;
}

std::optional<std::string> HistoryBrowser::countText() const
{
    if (m_isLoading || m_problem)
        return std::nullopt;
    return std::to_string(m_records.size()) + " transcriptions";
}

void HistoryBrowser::refilter()
{
    m_matches.clear();
    const std::string query = lowercasedForSearch(m_searchText);
    for (std::size_t index = 0; index < m_searchTexts.size(); ++index) {
        // An empty search keeps every position. With the texts "hello" and "world", the search
        // "WOR" becomes "wor" and leaves only position 1.
        if (m_searchText.empty() || matches(m_searchTexts[index], query))
            m_matches.push_back(index);
    }
}

bool HistoryBrowser::matches(const SearchTexts& texts, const std::string& query)
{
    return texts.rawText.find(query) != std::string::npos || texts.processedText.find(query) != std::string::npos
        || holds(texts.appName, query) || holds(texts.personaName, query);
}

} // namespace tessivar
