// Why the speech models could not be put in place, told as the person at the
// screen needs it: what failed and what to try, with the technical detail
// kept apart for copying into a report. Made from the error that ended the
// download, the load or the copy from a folder.
#pragma once

#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tessivar {

struct ModelSetupFailure {
    enum class Kind {
        hubRefused, // the hub answered 401 or 403
        hubMissing, // the hub has no such file (404)
        hubBusy, // 429, or an error of the hub's own
        offline, // the hub could not be reached, or the connection broke
        stalled, // the download made no progress for its time limit
        damaged, // a file did not match its published digest, twice
        diskFull,
        folderUnusable, // the folder the user named lacks a file or holds another one
        other,
    };
    // Where the models were coming from.
    enum class Source { hub, folder };

    Kind kind = Kind::other;
    std::string detail; // the error as the code gave it

    // stalled: the download was cancelled for making no progress. A
    // ModelSetupError gives its own failure back unchanged.
    static ModelSetupFailure of(std::exception_ptr error, Source source, bool stalled = false);

    // One short sentence: what failed.
    std::string_view headline() const;
    // What to try.
    std::string_view advice() const;

    bool operator==(const ModelSetupFailure&) const = default;
};

// The error a model set-up ends with; what() is the failure's detail.
class ModelSetupError : public std::runtime_error {
public:
    explicit ModelSetupError(ModelSetupFailure failure);
    const ModelSetupFailure& failure() const { return m_failure; }

private:
    ModelSetupFailure m_failure;
};

} // namespace tessivar
