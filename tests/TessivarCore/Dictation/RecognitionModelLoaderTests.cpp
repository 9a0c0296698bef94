/*
 * Drives a RecognitionModelLoader through its local, download and folder routes without network or
 * model files. ScriptedModels supplies the callbacks the loader works with and counts their calls,
 * while a manual clock stands in for real time, so pauses and stall limits pass in milliseconds.
 * The fixture runs each returned coroutine to its end and hands back either the error text or the
 * structured failure, which the tests compare with the counters, the clock and isModelsReady().
 * The scripts are shared state: they must outlive the loader that calls them, and some are changed
 * between calls.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include <QCoreApplication>
#include <QCoroTask>

#include "Orvanta/Hub/DownloadError.h"
#include "Platform/Base/FileError.h"
#include "Platform/Base/URLError.h"
#include "Support/ManualPlatformClock.h"
#include "TessivarCore/Dictation/RecognitionModelLoader.h"

namespace {

using namespace std::chrono_literals;
using tessivar::RecognitionModelLoader;
using ManualClock = testing_support::ManualPlatformClock;

// Scripted model operations: which attempts fail, how a download behaves, and what was called.
struct ScriptedModels {
    // Read when an operation runs, not when the loader is built, so a test can flip it between two
    // loads of the same loader.
    bool filesPresent = false;
    // How many of the first downloads throw: with 1, attempt 1 fails and attempt 2 succeeds.
    int failingAttempts = 0;
    bool recognizerFails = false;
    // Runs inside each download before failingAttempts is checked, so an error thrown here is the
    // one the loader gets.
    std::function<void(std::stop_token)> download = [](std::stop_token) {};
    std::function<void(const std::filesystem::path&)> copyFolder = [](const std::filesystem::path&) {};
    std::optional<std::filesystem::path> namedFolder;
    std::vector<std::filesystem::path> copiedFolders;
    // Atomic because downloads run off the test's thread: tests below block inside a download
    // while the test itself goes on.
    std::atomic<int> downloads { 0 };
    std::atomic<int> localLoads { 0 };
    std::atomic<std::uint64_t> bytes { 0 };

    // The callbacks capture this, so the struct has to stay in place and outlive the loader. The
    // tests declare it before the loader for that reason.
    RecognitionModelLoader::Operations operations()
    {
        RecognitionModelLoader::Operations operations;
        operations.modelsExist = [this] { return filesPresent; };
        operations.loadLocal = [this](std::stop_token) {
            ++localLoads;
            if (!filesPresent)
                throw std::runtime_error("no models on disk");
            return orvanta::AsrModels {};
        };
        operations.downloadAndLoad = [this](std::stop_token stop) {
            // Counted before the script runs, so an attempt that throws or is cancelled still
            // shows in downloads.
            const int attempt = ++downloads;
            download(stop);
            if (attempt <= failingAttempts)
                throw std::runtime_error("the hub is unreachable");
            return orvanta::AsrModels {};
        };
        operations.bytesOnDisk = [this] { return bytes.load(); };
        operations.makeRecognizer = [this](orvanta::AsrModels) {
            if (recognizerFails)
                throw std::runtime_error("the recogniser could not prime its decoder");
            return std::make_shared<orvanta::AsrManager>();
        };
        operations.installFromFolder = [this](std::filesystem::path folder, std::stop_token) {
            // Recorded before copyFolder gets its chance to throw, so a failed copy is listed too.
            copiedFolders.push_back(folder);
            copyFolder(folder);
            return orvanta::AsrModels {};
        };
        operations.namedFolder = [this] { return namedFolder; };
        return operations;
    }
};

class ModelLoading : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // QCoreApplication keeps references to argc and argv, so they are static and live as long
        // as the application does.
        static int argc = 1;
        static char name[] = "tests";
        static char* argv[] = { name, nullptr };
        static QCoreApplication application(argc, argv);
    }

    // Runs a loader operation to its end; the reason when it failed. The
    // error is caught inside a coroutine: waitFor itself never sees it.
    static QCoro::Task<std::optional<std::string>> outcome(QCoro::Task<void> task)
    {
        try {
            co_await task;
        } catch (const std::exception& error) {
            co_return std::string(error.what());
        }
        co_return std::nullopt;
    }

    // Takes over the task and spins the event loop until it ends. An empty result means success.
    std::optional<std::string> run(QCoro::Task<void> task) { return QCoro::waitFor(outcome(std::move(task))); }

    // The failure a loader operation ended with, as the views read it.
    static QCoro::Task<std::optional<tessivar::ModelSetupFailure>> failureOf(QCoro::Task<void> task)
    {
        try {
            // Only ModelSetupError becomes a value here. Tests that need kind or detail use this
            // route, the others compare plain text through run().
            co_await task;
        } catch (const tessivar::ModelSetupError& error) {
            co_return error.failure();
        }
        co_return std::nullopt;
    }

    std::optional<tessivar::ModelSetupFailure> failure(QCoro::Task<void> task)
    {
        return QCoro::waitFor(failureOf(std::move(task)));
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    ScriptedModels models;
    // Three attempts, a first pause of two seconds that doubles, and cancellation after 120
    // seconds without new bytes.
    tessivar::ModelDownloadPolicy fastPolicy { 3, 2s, 120s };
};

TEST_F(ModelLoading, LocalLoadNeverDownloadsAndFailsWhenFilesAreMissing)
{
    RecognitionModelLoader loader(models.operations(), clock);
    EXPECT_FALSE(loader.areModelsCached());
    // The text thrown by loadLocal comes through unchanged.
    EXPECT_EQ(run(loader.loadModelsIfAvailable()), "no models on disk");
    EXPECT_FALSE(loader.isModelsReady());
    EXPECT_EQ(models.downloads, 0);

    // The same loader is asked again: an earlier failure must not stick once the files are there.
    models.filesPresent = true;
    EXPECT_EQ(run(loader.loadModelsIfAvailable()), std::nullopt);
    EXPECT_TRUE(loader.isModelsReady());
}

TEST_F(ModelLoading, DownloadsAreRetriedWithDoublingPauses)
{
    struct Case {
        int failingAttempts;
        int expectedDownloads;
        std::chrono::seconds pauses;
        bool ready;
    };
    // With three failures the pauses are 2s and 4s, 6s in all, as no pause follows the last
    // attempt. With one failure only the 2s pause is spent.
    const Case cases[] = {
        { 0, 1, 0s, true },
        { 1, 2, 2s, true },
        { 3, 3, 6s, false },
    };
    for (const auto& item : cases) {
        // Each row gets its own script, clock and loader, so counts and elapsed time start from
        // zero.
        ScriptedModels scripted;
        scripted.failingAttempts = item.failingAttempts;
        auto caseClock = std::make_shared<ManualClock>();
        RecognitionModelLoader loader(scripted.operations(), caseClock);
        auto failure = run(loader.setupOrvanta(fastPolicy));
        EXPECT_EQ(failure.has_value(), !item.ready);
        if (failure) {
            EXPECT_EQ(*failure, "the hub is unreachable");
        }
        EXPECT_EQ(scripted.downloads, item.expectedDownloads);
        EXPECT_EQ(caseClock->now().time_since_epoch(), item.pauses);
        EXPECT_EQ(loader.isModelsReady(), item.ready);
    }
}

TEST_F(ModelLoading, NoAttemptsIsAnError)
{
    RecognitionModelLoader loader(models.operations(), clock);
    // No scripted operation throws this text: without a download there is no error to pass on, so
    // the loader has to supply its own.
    EXPECT_EQ(run(loader.setupOrvanta({ 0, 2s, 120s })), "Failed to download models after 0 attempts");
}

TEST_F(ModelLoading, AStalledDownloadIsCancelledButASlowOneIsNot)
{
    // Ten minutes of steady progress: slow, but never still for two minutes.
    models.download = [this](std::stop_token stop) {
        // Sixty steps of 10s make 600s, five times the 120s limit, but the byte count grows at
        // every step, so the longest silence is about 10s.
        for (int step = 0; step < 60 && !stop.stop_requested(); ++step) {
            clock->advance(10s);
            models.bytes += 1000;
            // A short real sleep gives the loader time to compare the clock with the byte count
            // between steps.
            std::this_thread::sleep_for(1ms);
        }
        if (stop.stop_requested())
            throw std::runtime_error("cancelled");
    };
    RecognitionModelLoader slow(models.operations(), clock);
    EXPECT_EQ(run(slow.setupOrvanta(fastPolicy)), std::nullopt);

    // Nothing arrives after the first bytes: each attempt is cancelled.
    ScriptedModels stalled;
    auto stalledClock = std::make_shared<ManualClock>();
    stalled.download = [&](std::stop_token stop) {
        // Only the loader's stop request ends this loop. The byte count stays still, so 24 steps
        // of 5s reach the 120s limit.
        while (!stop.stop_requested()) {
            stalledClock->advance(5s);
            std::this_thread::sleep_for(1ms);
        }
        throw std::runtime_error("cancelled after no progress");
    };
    RecognitionModelLoader loader(stalled.operations(), stalledClock);
    EXPECT_EQ(run(loader.setupOrvanta(fastPolicy)), "cancelled after no progress");
    // A stalled attempt is retried like another failure, so all three attempts of the policy are
    // used up.
    EXPECT_EQ(stalled.downloads, 3);
    EXPECT_FALSE(loader.isModelsReady());
}

TEST_F(ModelLoading, AFailedInitialisationDoesNotReadAsReady)
{
    models.filesPresent = true;
    // Loading the files succeeds and the step after it fails, which shows that readiness depends
    // on the recogniser and not on the files alone.
    models.recognizerFails = true;
    RecognitionModelLoader loader(models.operations(), clock);
    EXPECT_EQ(run(loader.loadModelsIfAvailable()), "the recogniser could not prime its decoder");
    EXPECT_FALSE(loader.isModelsReady());
    EXPECT_THROW(loader.transcribe(std::vector<float>(16000)), std::runtime_error);
}

TEST_F(ModelLoading, ASecondCallerAwaitsTheRunningLoad)
{
    // Declared before the loader, since the blocked download reads it from another thread until it
    // is released.
    std::atomic<bool> release { false };
    models.download = [&](std::stop_token) {
        while (!release)
            std::this_thread::sleep_for(1ms);
    };
    models.bytes = 1;
    RecognitionModelLoader loader(models.operations(), clock);
    // QCoro tasks start when called, so both requests are under way before release lets the
    // download finish. Two separate loads would count two downloads.
    auto first = loader.setupOrvanta(fastPolicy);
    auto second = loader.setupOrvanta(fastPolicy);
    release = true;
    EXPECT_EQ(run(std::move(first)), std::nullopt);
    EXPECT_EQ(run(std::move(second)), std::nullopt);
    EXPECT_EQ(models.downloads, 1);
}

TEST_F(ModelLoading, AFileThatArrivedDamagedTwiceIsNotDownloadedAgain)
{
    models.failingAttempts = 3;
    models.download = [](std::stop_token) {
        // Thrown before the failingAttempts check, so the loader sees a DownloadError and not the
        // general text.
        throw orvanta::DownloadError(
            orvanta::DownloadError::Kind::digestMismatch, "Encoder.mlmodelc/encoder.int8.onnx", "digest mismatch");
    };
    RecognitionModelLoader loader(models.operations(), clock);
    const auto failed = failure(loader.setupOrvanta(fastPolicy));
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->kind, tessivar::ModelSetupFailure::Kind::damaged);
    EXPECT_EQ(failed->detail, "digest mismatch");
    // The policy allows three attempts, yet damage ends the setup after one.
    EXPECT_EQ(models.downloads, 1);
    EXPECT_EQ(clock->now().time_since_epoch(), 0s) << "no pause before an attempt that is not made";
}

TEST_F(ModelLoading, FailuresAreToldByWhatWentWrong)
{
    using Kind = tessivar::ModelSetupFailure::Kind;
    using Source = tessivar::ModelSetupFailure::Source;
    using platform::URLError;
    const std::string url = "https://huggingface.co/csukuangfj/x/resolve/2bda32ec/tokens.txt";
    struct Case {
        const char* name;
        std::exception_ptr error;
        Source source;
        bool stalled;
        Kind kind;
    };
    // The kind depends on more than the error: a 404 reads as hubMissing from the hub but as
    // folderUnusable from a folder, while a full disk reads as diskFull from both. A cancelled
    // request with the stalled flag set reads as stalled.
    const std::vector<Case> cases {
        { "refused", std::make_exception_ptr(URLError::badStatus(url, 403)), Source::hub, false, Kind::hubRefused },
        { "not signed in", std::make_exception_ptr(URLError::badStatus(url, 401)), Source::hub, false,
            Kind::hubRefused },
        { "not there", std::make_exception_ptr(URLError::badStatus(url, 404)), Source::hub, false, Kind::hubMissing },
        { "rate limited", std::make_exception_ptr(URLError::badStatus(url, 429)), Source::hub, false, Kind::hubBusy },
        { "a server error", std::make_exception_ptr(URLError::badStatus(url, 502)), Source::hub, false, Kind::hubBusy },
        { "offline", std::make_exception_ptr(URLError(URLError::Kind::cannotFindHost, url)), Source::hub, false,
            Kind::offline },
        { "cut off", std::make_exception_ptr(URLError(URLError::Kind::networkConnectionLost, url)), Source::hub, false,
            Kind::offline },
        { "stalled", std::make_exception_ptr(URLError(URLError::Kind::cancelled, url)), Source::hub, true,
            Kind::stalled },
        { "damaged",
            std::make_exception_ptr(orvanta::DownloadError(orvanta::DownloadError::Kind::sizeMismatch, "a", "b")),
            Source::hub, false, Kind::damaged },
        { "a full disk",
            std::make_exception_ptr(platform::FileError(platform::FileError::Kind::writeOutOfSpace, "/m", "full")),
            Source::hub, false, Kind::diskFull },
        { "anything else", std::make_exception_ptr(std::runtime_error("odd")), Source::hub, false, Kind::other },
        { "a folder without the file", std::make_exception_ptr(URLError::badStatus(url, 404)), Source::folder, false,
            Kind::folderUnusable },
        { "a full disk while copying",
            std::make_exception_ptr(platform::FileError(platform::FileError::Kind::writeOutOfSpace, "/m", "full")),
            Source::folder, false, Kind::diskFull },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        const auto told = tessivar::ModelSetupFailure::of(item.error, item.source, item.stalled);
        EXPECT_EQ(told.kind, item.kind);
        EXPECT_FALSE(told.headline().empty());
        EXPECT_FALSE(told.advice().empty());
        // The address in url may not leak into the headline. The technical text belongs in detail,
        // which must not be empty.
        EXPECT_EQ(told.headline().find("http"), std::string_view::npos) << "the words name no address";
        EXPECT_FALSE(told.detail.empty());
    }
}

TEST_F(ModelLoading, ANamedFolderIsUsedInsteadOfTheHubAndItsFailureSaysSo)
{
    // The path need not exist, because the default copyFolder does nothing and the copy counts as
    // successful.
    models.namedFolder = "/media/usb/parakeet";
    RecognitionModelLoader loader(models.operations(), clock);
    EXPECT_EQ(run(loader.setupOrvanta(fastPolicy)), std::nullopt);
    EXPECT_EQ(models.copiedFolders, (std::vector<std::filesystem::path> { "/media/usb/parakeet" }));
    EXPECT_EQ(models.downloads, 0);
    EXPECT_TRUE(loader.isModelsReady());

    ScriptedModels lacking;
    lacking.namedFolder = "/media/usb/empty";
    lacking.copyFolder = [](const std::filesystem::path& folder) {
        // A missing file in the named folder must surface as folderUnusable, with this message
        // kept as the detail.
        throw platform::FileError(platform::FileError::Kind::noSuchFile, folder / "encoder.int8.onnx",
            "The folder holds no encoder.int8.onnx");
    };
    RecognitionModelLoader unusable(lacking.operations(), clock);
    const auto failed = failure(unusable.setupOrvanta(fastPolicy));
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->kind, tessivar::ModelSetupFailure::Kind::folderUnusable);
    EXPECT_EQ(failed->detail, "The folder holds no encoder.int8.onnx");
    EXPECT_EQ(lacking.downloads, 0) << "a folder the user named is never replaced by the network";
}

TEST_F(ModelLoading, AChosenFolderIsCopiedOnceTheRunningDownloadHasFailed)
{
    std::atomic<bool> release { false };
    // Together with the policy of one attempt below, this makes the only download fail for good.
    models.failingAttempts = 1;
    models.download = [&](std::stop_token) {
        while (!release)
            std::this_thread::sleep_for(1ms);
    };
    models.bytes = 1;
    RecognitionModelLoader loader(models.operations(), clock);
    auto downloading = loader.setupOrvanta({ 1, 2s, 120s });
    // Requested while the download is still blocked, so the copy has to wait its turn and must not
    // inherit that download's failure.
    auto copying = loader.installFromFolder("/home/user/models");
    release = true;
    EXPECT_TRUE(failure(std::move(downloading)));
    EXPECT_EQ(failure(std::move(copying)), std::nullopt);
    EXPECT_EQ(models.copiedFolders, (std::vector<std::filesystem::path> { "/home/user/models" }));
    EXPECT_TRUE(loader.isModelsReady());
}

} // namespace
