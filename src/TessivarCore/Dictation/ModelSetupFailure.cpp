/*
 * Sorts the exception that ended a model set-up into a kind and words each kind for the user.
 * ModelSetupFailure::of first looks for a ModelSetupError, which already carries its answer; other
 * errors go through the kindOf overloads, by exception type and then by HTTP status or transport
 * error. Where the models came from is weighed last and can override the kind. The headline and
 * the advice depend on the kind alone, while the technical text travels beside it as the detail.
 */
#include "TessivarCore/Dictation/ModelSetupFailure.h"

#include "Orvanta/Hub/DownloadError.h"
#include "Platform/Base/FileError.h"
#include "Platform/Base/URLError.h"
#include "TessivarCore/Services/Diagnostics.h"

namespace tessivar {
namespace {

using Kind = ModelSetupFailure::Kind;

constexpr int firstServerErrorStatus = 500;
constexpr int tooManyRequestsStatus = 429;

// For example, 429 and 503 both give hubBusy, while 400 passes every test and ends as other.
Kind kindOfStatus(int status)
{
    if (status == 401 || status == 403)
        return Kind::hubRefused;
    if (status == 404)
        return Kind::hubMissing;
    if (status == tooManyRequestsStatus || status >= firstServerErrorStatus)
        return Kind::hubBusy;
    return Kind::other;
}

Kind kindOf(const platform::URLError& error, bool stalled)
{
    using URLKind = platform::URLError::Kind;
    // A status means that a server did answer, so it decides before the transport kind, and the
    // stalled flag is not consulted.
    if (error.statusCode())
        return kindOfStatus(*error.statusCode());
    switch (error.kind()) {
    case URLKind::cannotFindHost:
    case URLKind::cannotConnectToHost:
    case URLKind::networkConnectionLost:
    case URLKind::timedOut:
    case URLKind::secureConnectionFailed: return Kind::offline;
    // A cancellation does not tell its own cause; only the caller's flag separates a download
    // cancelled for lack of progress from one cancelled otherwise.
    case URLKind::cancelled: return stalled ? Kind::stalled : Kind::other;
    default: return Kind::other;
    }
}

// The kind of a failure of the hub, the disk or the model files.
Kind kindOf(std::exception_ptr error, bool stalled)
{
    try {
        // Rethrowing gives the handlers the concrete type behind the pointer. The pointer must not
        // be null, as std::rethrow_exception requires.
        std::rethrow_exception(error);
    } catch (const orvanta::DownloadError& mismatch) {
        const auto kind = mismatch.kind();
        return kind == orvanta::DownloadError::Kind::digestMismatch
                || kind == orvanta::DownloadError::Kind::sizeMismatch
            ? Kind::damaged
            : Kind::other;
    } catch (const platform::URLError& urlError) {
        return kindOf(urlError, stalled);
    } catch (const platform::FileError& fileError) {
        return fileError.kind() == platform::FileError::Kind::writeOutOfSpace ? Kind::diskFull : Kind::other;
    } catch (...) {
        // An error of an unlisted type still counts as stalled if the caller says so; for hub
        // download and file errors the flag is ignored.
        return stalled ? Kind::stalled : Kind::other;
    }
}

} // namespace

ModelSetupFailure ModelSetupFailure::of(std::exception_ptr error, Source source, bool stalled)
{
    try {
        std::rethrow_exception(error);
    } catch (const ModelSetupError& setupError) {
        // Returned before the source is looked at, so a failure classified once keeps its kind and
        // detail when it passes through here again.
        return setupError.failure();
    } catch (...) {
    }
    Kind kind = kindOf(error, stalled);
    // A folder on this machine either holds the model or not; only a full disk is another matter.
    if (source == Source::folder && kind != Kind::diskFull)
        kind = Kind::folderUnusable;
    return { kind, describeFailure(error) };
}

std::string_view ModelSetupFailure::headline() const
{
    // There is no default label: other leaves the switch for the general sentence below, and a
    // compiler that checks switches can point out a kind added without a text.
    switch (kind) {
    case Kind::hubRefused: return "The model hub refused the download.";
    case Kind::hubMissing: return "The model hub does not have the model.";
    case Kind::hubBusy: return "The model hub is busy.";
    case Kind::offline: return "Could not reach the model hub.";
    case Kind::stalled: return "The download stopped making progress.";
    case Kind::damaged: return "The download arrived damaged.";
    case Kind::diskFull: return "Not enough disk space for the model.";
    case Kind::folderUnusable: return "That folder does not hold the model.";
    case Kind::other: break;
    }
    return "The speech model could not be set up.";
}

std::string_view ModelSetupFailure::advice() const
{
    switch (kind) {
    case Kind::hubRefused:
        return "The hub may be limiting downloads from this network, or the model may have moved. Try again later, "
               "or use a folder that already holds the model.";
    case Kind::hubMissing:
        return "The model may have moved. Use a folder that already holds the model, or try again later.";
    case Kind::hubBusy: return "Wait a few minutes, then retry.";
    case Kind::offline:
        return "Check that this computer is online, then retry. A download that was cut off goes on where it "
               "stopped.";
    case Kind::stalled: return "Check the network connection, then retry. The download goes on where it stopped.";
    case Kind::damaged:
        return "A file came with other contents than published, twice. Retry later, or use a folder that already "
               "holds the model.";
    case Kind::diskFull: return "The model needs about 670 MB. Free some space, then retry.";
    case Kind::folderUnusable:
        return "Choose the folder that holds encoder.int8.onnx, decoder.int8.onnx, joiner.int8.onnx and tokens.txt "
               "of Parakeet TDT 0.6b v3 (int8), as published.";
    case Kind::other: break;
    }
    return "Retry, or use a folder that already holds the model. The details say what went wrong.";
}

// The base is initialised before the member, so the detail is copied into what() before the
// failure is moved from.
ModelSetupError::ModelSetupError(ModelSetupFailure failure)
    : std::runtime_error(failure.detail)
    , m_failure(std::move(failure))
{
}

} // namespace tessivar
