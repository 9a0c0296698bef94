// Reads the application's release feed: a small JSON document at an address
// fixed when the application is built, naming the newest version and the page
// that describes it, {"version": "1.4.0", "page": "https://…/releases/1.4.0"}.
// It only reads: nothing is downloaded or run, and the page is offered to the
// user to open. A blocking call, for a worker thread.
#pragma once

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "Platform/Base/KindedError.h"
#include "Platform/Base/URLSession.h"

namespace platform {

struct Release {
    std::string version;
    std::string page; // http or https
};

enum class UpdateFeedErrorKind { unreachable, badStatus, malformed };

class UpdateFeedError : public KindedError<UpdateFeedErrorKind> {
public:
    using KindedError::KindedError;
};

class UpdateFeed {
public:
    explicit UpdateFeed(std::string address, URLSession* session = nullptr);

    // The address set when the application was built; empty when none was.
    static std::string builtInAddress();

    const std::string& address() const { return m_address; }
    // Throws UpdateFeedError.
    Release latest(const std::stop_token& stop = {}) const;

    // The release the feed document names. Throws UpdateFeedError (malformed).
    static Release parse(std::string_view document);
    // Compares dotted versions number by number ("1.10" after "1.9"; a missing
    // number counts as 0); negative, 0 or positive. Non-numeric parts compare as 0.
    static int compareVersions(std::string_view left, std::string_view right);

private:
    std::string m_address;
    URLSession* m_session;
};

} // namespace platform
