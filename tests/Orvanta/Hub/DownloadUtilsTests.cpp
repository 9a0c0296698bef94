/*
 * Runs DownloadUtils against a loopback hub server and checks three things: the files left on
 * disk, the lines logged and the requests the server saw. A test first sets up published files or
 * canned answers, then loads, downloads or lists, and last compares the outcome with the server's
 * record of requests. Failures come back as values through thrownBy, and resumed transfers show up
 * as Range headers through rangesAskedSince. The server's record grows for the length of a test,
 * so a test with several steps takes a baseline before the step it measures or expects a total
 * over all of them.
 */
#include <future>
#include <thread>

#include "HubTestFixture.h"
#include "Orvanta/Hub/DownloadError.h"
#include "Platform/Base/FileError.h"
#include "Platform/Base/Sha256.h"
#include "Platform/Base/URLError.h"
#include "Platform/Inference/PublishedModels.h"
#include "Support/LimitedDisk.h"
#include "Support/LogRecorder.h"

namespace {

namespace fs = std::filesystem;
using orvanta::DownloadError;
using orvanta::DownloadUtils;
using orvanta::Repo;
using platform::URLError;
using testing_support::anyComputeUnits;
using testing_support::HubTest;
using testing_support::LogRecorder;

const std::string encoderGraphURL = "/" + testing_support::parakeetFolder + "/resolve/main/Encoder.mlmodelc/add.onnx";
// The listing of the repository's root. One pass over the repository asks for this exact path
// once, so its exact count tells how many passes a load made: 1 for a plain download, 2 when a
// repair followed that download.
const std::string rootListing = "/api/models/" + testing_support::parakeetFolder + "/tree/main";

// The error a call throws, as the type the test expects.
template <typename Error, typename Call> Error thrownBy(Call call)
{
    // An exception of another type is not caught here and fails the test with its own message.
    // Only a call that returns normally reaches the throw at the end.
    try {
        call();
    } catch (const Error& error) {
        return error;
    }
    throw std::runtime_error("the call did not throw the expected error");
}

// The Range header of each request after the first ones, none where it had none.
std::vector<std::optional<std::string>> rangesAskedSince(
    const testing_support::LoopbackHubServer& server, size_t firstRequests)
{
    std::vector<std::optional<std::string>> ranges;
    const auto requests = server.requests();
    // firstRequests is the size of the server's record taken before the calls under test, so
    // earlier traffic to the same server does not count.
    for (size_t index = firstRequests; index < requests.size(); ++index)
        ranges.push_back(requests[index].header("Range"));
    return ranges;
}

TEST_F(HubTest, RepositoryIsListedDownloadedLoadedAndPredicts)
{
    serveRecognitionRepository();
    LogRecorder log;

    const auto loaded = utils.loadModels(Repo::parakeet, requiredNames(), models, anyComputeUnits);

    EXPECT_EQ(loaded.size(), 4u);
    // The comparison covers the order too: bundles are loaded in the order in which the names were
    // given.
    EXPECT_EQ(loadedBundles, requiredNames());
    EXPECT_TRUE(fs::exists(repositoryFolder() / "parakeet_vocab.json"));
    EXPECT_FALSE(fs::exists(repositoryFolder() / "README.md"));
    EXPECT_FALSE(fs::exists(repositoryFolder() / "Unused.mlmodelc"));
    EXPECT_TRUE(log.contains("Skipping unrequired model: Unused.mlmodelc"));
    EXPECT_TRUE(log.contains("Models not found in cache at "));
    EXPECT_TRUE(log.contains("Compiled model Encoder.mlmodelc in "));
    // The assertion has to stop the test on a null model, because the next line dereferences it.
    ASSERT_TRUE(loaded.at("Encoder.mlmodelc"));
    EXPECT_EQ(predictSum(*loaded.at("Encoder.mlmodelc")), (std::vector<float> { 11, 22, 33, 44 }));
    ASSERT_EQ(configurations.size(), 4u);
    EXPECT_EQ(configurations[0].computeUnits, anyComputeUnits);
    EXPECT_TRUE(configurations[0].allowLowPrecisionAccumulationOnGPU);

    // The second load must be served from the folder the first one filled. Only file transfers go
    // through /resolve/, so an unchanged count proves that nothing was downloaded again.
    const size_t fetched = server.requestCount("/resolve/");
    utils.loadModels(Repo::parakeet, requiredNames(), models, anyComputeUnits);
    EXPECT_TRUE(log.contains("Found parakeet-tdt-0.6b-v3-coreml locally, no download needed"));
    EXPECT_EQ(server.requestCount("/resolve/"), fetched);
}

TEST_F(HubTest, DamagedFolderIsRepairedOnceKeepingTheFilesThatMatch)
{
    // The folder starts out with three of the four bundles: Preprocessor is empty, Encoder holds a
    // good graph and Decoder a damaged one. JointDecision is absent. The repair has to treat each
    // of them differently.
    serveRecognitionRepository();
    const std::string graph = platform::readFile(HUB_TEST_GRAPH);
    // The declared digest goes into the hub's listing. It is what lets the repair tell the good
    // Encoder graph from the damaged Decoder graph.
    for (const char* bundle : { "Encoder.mlmodelc", "Decoder.mlmodelc" })
        server.declareLFS(testing_support::parakeetFolder + "/" + bundle + "/add.onnx", platform::Sha256::of(graph));
    for (const char* bundle : { "Preprocessor.mlmodelc", "Encoder.mlmodelc", "Decoder.mlmodelc" })
        fs::create_directories(repositoryFolder() / bundle);
    platform::writeFileAtomically(repositoryFolder() / "Encoder.mlmodelc" / "add.onnx", graph);
    std::string damaged = graph;
    // Flipping one bit in the middle keeps the size the same, so a check of the size alone would
    // let this file pass.
    damaged[damaged.size() / 2] ^= 0x20;
    platform::writeFileAtomically(repositoryFolder() / "Decoder.mlmodelc" / "add.onnx", damaged);
    LogRecorder log;

    utils.loadModels(Repo::parakeet, requiredNames(), models, anyComputeUnits);

    EXPECT_TRUE(log.contains(
        platform::LogLevel::error, "First load failed: Missing coremldata.bin in model: Preprocessor.mlmodelc"));
    EXPECT_TRUE(log.contains(
        "Checking parakeet-tdt-0.6b-v3-coreml against the hub and fetching what is missing or damaged\u2026"));
    // The first attempt works from the folder on disk and fails there, so the single listing
    // belongs to the repair.
    EXPECT_EQ(server.exactRequestCount(rootListing), 1u);
    EXPECT_EQ(server.requestCount("Encoder.mlmodelc/add.onnx"), 0u) << "a file whose digest matches stays";
    EXPECT_EQ(server.requestCount("Decoder.mlmodelc/add.onnx"), 1u) << "a damaged one is fetched again";
    EXPECT_EQ(platform::readFile(repositoryFolder() / "Decoder.mlmodelc" / "add.onnx"), graph);
    EXPECT_TRUE(fs::exists(repositoryFolder() / "JointDecision.mlmodelc" / "add.onnx"));
}

TEST_F(HubTest, NameThatNoRequirementCoversFailsAfterExactlyOneRetry)
{
    serveRecognitionRepository();
    auto names = requiredNames();
    // The hub publishes nothing under this name, so neither the download nor the repair can supply
    // it and the second failure is the one the caller gets.
    names.push_back("Missing.mlmodelc");
    const auto error
        = thrownBy<platform::FileError>([&] { utils.loadModels(Repo::parakeet, names, models, anyComputeUnits); });
    EXPECT_STREQ(error.what(), "Model file not found: Missing.mlmodelc");
    EXPECT_EQ(error.kind(), platform::FileError::Kind::noSuchFile);
    // One listing for the first download and one for the repair. A third would mean that the load
    // keeps retrying.
    EXPECT_EQ(server.exactRequestCount(rootListing), 2u);
}

TEST_F(HubTest, BundleWithoutManifestOrNotAFolderIsRefused)
{
    // Both paths exist but are wrong in different ways: Encoder is a folder without a manifest,
    // Decoder a plain file where a folder belongs. loadModelsOnce makes a single attempt, so each
    // error arrives as it was first thrown, with no repair in between.
    fs::create_directories(repositoryFolder() / "Encoder.mlmodelc");
    platform::writeFileAtomically(repositoryFolder() / "Decoder.mlmodelc", "a file");
    LogRecorder log;
    EXPECT_STREQ(thrownBy<platform::FileError>([&] {
        utils.loadModelsOnce(Repo::parakeet, { "Encoder.mlmodelc" }, models, anyComputeUnits);
    }).what(),
        "Missing coremldata.bin in model: Encoder.mlmodelc");
    EXPECT_TRUE(log.contains("Missing coremldata.bin in Encoder.mlmodelc"));
    EXPECT_STREQ(thrownBy<platform::FileError>([&] {
        utils.loadModelsOnce(Repo::parakeet, { "Decoder.mlmodelc" }, models, anyComputeUnits);
    }).what(),
        "Model path is not a directory: Decoder.mlmodelc");
    // An empty list of names gives an empty result and no error, even with the unusable bundles
    // still in place.
    EXPECT_TRUE(utils.loadModelsOnce(Repo::parakeet, {}, models, anyComputeUnits).empty());
}

TEST_F(HubTest, GarbageManifestIsALoadErrorAfterOneRetry)
{
    serveRecognitionRepository();
    // The hub itself serves this cut-off JSON, so fetching the file again brings the same bytes
    // and the repair cannot help.
    serve("Decoder.mlmodelc/coremldata.bin", R"({"format":"tessivar-mo)");
    LogRecorder log;
    EXPECT_THROW(utils.loadModels(Repo::parakeet, requiredNames(), models, anyComputeUnits), std::exception);
    // One failure for each of the two attempts. The check on the exception accepts any standard
    // exception, so these log lines and the listing count are what pin down the single retry.
    EXPECT_EQ(log.count("Failed to load model Decoder.mlmodelc: "), 2u);
    // The contents are logged in byte order, with capitals before small letters, which is why the
    // vocabulary comes after the bundles. Only required entries appear in it.
    EXPECT_TRUE(log.contains("Model directory contents: [\"Decoder.mlmodelc\", \"Encoder.mlmodelc\", "
                             "\"JointDecision.mlmodelc\", \"Preprocessor.mlmodelc\", \"parakeet_vocab.json\"]"));
    EXPECT_EQ(server.exactRequestCount(rootListing), 2u);
}

TEST_F(HubTest, CancelledLoadStopsAtOnceAndDeletesNothing)
{
    serveRecognitionRepository();
    // With no answer to this request the load hangs in the middle of a transfer, which gives the
    // test a fixed point at which to cancel.
    server.staySilent(encoderGraphURL);
    std::stop_source stop;
    LogRecorder log;
    // The future comes after stop, so it is destroyed first. The destructor of a future from
    // std::async waits for its thread, which keeps the captured stop source alive for as long as
    // the load may use it.
    auto load = std::async(std::launch::async, [&] {
        utils.loadModels(Repo::parakeet, requiredNames(), models, anyComputeUnits, std::nullopt, stop.get_token());
    });
    // The stop must hit a transfer already under way. Requested earlier, it could end the load
    // before the Encoder graph was ever asked for.
    while (server.requestCount(encoderGraphURL) == 0)
        std::this_thread::yield();
    stop.request_stop();

    // get() rethrows on this thread what the load threw on its own.
    const auto error = thrownBy<URLError>([&] { load.get(); });
    EXPECT_EQ(error.kind(), URLError::Kind::cancelled);
    // Files finished before the cancellation stay, while the file in transfer leaves no staging
    // file. A cancellation does not count as a failed load either, so no repair follows and the
    // root is listed only once.
    EXPECT_TRUE(fs::exists(repositoryFolder() / "Decoder.mlmodelc" / "coremldata.bin"));
    EXPECT_FALSE(fs::exists(repositoryFolder() / "Encoder.mlmodelc" / "add.onnx.download"));
    EXPECT_FALSE(log.contains("First load failed"));
    EXPECT_EQ(server.exactRequestCount(rootListing), 1u);
}

TEST_F(HubTest, BrokenTransfersInstallNothingAndLeaveNoHalfFile)
{
    const std::string body(512 * 1024, 'g');
    serve("Encoder.mlmodelc/graph.onnx", body);
    const std::string url = "/" + testing_support::parakeetFolder + "/resolve/main/Encoder.mlmodelc/graph.onnx";
    const fs::path destination = home / "graph.onnx";
    // Size and digest are what the caller claims about the file. Varying them against the same
    // served body makes a sound transfer look wrong without changing the server.
    const auto download = [&](std::uint64_t size, std::optional<std::string> sha256) {
        utils.downloadFile(Repo::parakeet, "Encoder.mlmodelc/graph.onnx", destination, size,
            DownloadUtils::DownloadConfig::defaults(), {}, sha256);
    };
    // This older file has 28 bytes, which is none of the sizes asked for below. A file of the
    // expected size could be taken as already downloaded, and then nothing would be transferred.
    platform::writeFileAtomically(destination, "the file of an earlier fetch");
    LogRecorder log;

    // The body has 512 * 1024 = 524288 bytes and the caller expects one more, which gives the two
    // numbers in the log line checked at the end.
    EXPECT_EQ(thrownBy<DownloadError>([&] { download(body.size() + 1, std::nullopt); }).kind(),
        DownloadError::Kind::sizeMismatch);
    EXPECT_EQ(thrownBy<DownloadError>([&] { download(body.size(), std::string(64, '0')); }).kind(),
        DownloadError::Kind::digestMismatch);
    server.cutAfter(url, 100 * 1024);
    EXPECT_EQ(
        thrownBy<URLError>([&] { download(body.size(), std::nullopt); }).kind(), URLError::Kind::networkConnectionLost);
    // The 10 bytes are exactly the size expected here, so it is the partial-content status that
    // gets the answer refused. A matching size does not make up for it.
    server.answer(url, { .status = 206, .body = body.substr(0, 10) });
    EXPECT_EQ(thrownBy<URLError>([&] { download(10, std::nullopt); }).kind(), URLError::Kind::badServerResponse);

    // Checked after all four failures: the destination is replaced only by a transfer that passed
    // its checks, so the older file is still whole.
    EXPECT_EQ(platform::readFile(destination), "the file of an earlier fetch");
    EXPECT_FALSE(fs::exists(destination.string() + ".download"));
    EXPECT_TRUE(log.contains(platform::LogLevel::error,
        "Download failed: Downloaded file size mismatch for "
        "Encoder.mlmodelc/graph.onnx: got 524288, expected 524289"));
}

TEST_F(HubTest, ACutOffFileIsContinuedWhereTheHubHonoursRangesAndStartedAnewWhereItDoesNot)
{
    std::string body(512 * 1024, '\0');
    // The bytes repeat only every 251 positions, and 204800 is not a multiple of 251. A part
    // appended at the wrong offset would therefore change the contents, which a body of one
    // repeated letter would hide.
    for (size_t index = 0; index < body.size(); ++index)
        body[index] = static_cast<char>(index * 7 % 251);
    serve("Encoder.mlmodelc/graph.onnx", body);
    const std::string url = "/" + testing_support::parakeetFolder + "/resolve/main/Encoder.mlmodelc/graph.onnx";
    struct Case {
        const char* name;
        bool hubIgnoresRanges;
        std::optional<int> cutAnswers; // none: every answer stops after 200 KB
        std::vector<std::optional<std::string>> rangesAsked;
    };
    // The file has 524288 bytes and an answer stops after 204800. With ranges honoured the
    // transfers start at 0, 204800 and 409600, and the last needs only 114688 bytes, so it
    // completes. In the second case the hub answers the range request with the whole file and is
    // cut only once, so the second transfer completes from its first byte.
    const std::vector<Case> cases {
        { "a hub that honours ranges", false, std::nullopt, { std::nullopt, "bytes=204800-", "bytes=409600-" } },
        { "a hub that sends the whole file again", true, 1, { std::nullopt, "bytes=204800-" } },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        // A new folder for each case keeps a staged part of the first case from being continued in
        // the second.
        testing_support::TemporaryDirectory folder;
        const fs::path destination = folder / "graph.onnx";
        server.cutAfter(url, 200 * 1024, item.cutAnswers);
        // No call here turns this off again, so the case that sets it has to stay last. A case
        // that expects ranges to be honoured would fail after it.
        if (item.hubIgnoresRanges)
            server.ignoreRanges(url);
        const size_t asked = server.requests().size();
        int cutOff = 0;
        // The destination appears only when the file is complete, so its existence ends the loop.
        // The limit of five calls turns a download that never gets further into a failed test
        // instead of an endless one.
        for (int call = 0; call < 5 && !fs::exists(destination); ++call) {
            try {
                // The digest covers the whole body, so it also checks that the parts of several
                // transfers were joined correctly.
                utils.downloadFile(Repo::parakeet, "Encoder.mlmodelc/graph.onnx", destination, body.size(),
                    DownloadUtils::DownloadConfig::defaults(), {}, platform::Sha256::of(body));
            } catch (const URLError& error) {
                EXPECT_EQ(error.kind(), URLError::Kind::networkConnectionLost);
                ++cutOff;
            }
        }
        EXPECT_EQ(platform::readFile(destination), body);
        EXPECT_FALSE(fs::exists(destination.string() + ".download"));
        // Each call sends one request, and all but the last are cut off: 2 + 1 = 3 requests in the
        // first case, 1 + 1 = 2 in the second.
        EXPECT_EQ(cutOff + 1, static_cast<int>(item.rangesAsked.size()));
        EXPECT_EQ(rangesAskedSince(server, asked), item.rangesAsked);
    }
}

TEST_F(HubTest, AFileThatDoesNotMatchIsFetchedOnceMoreFromItsFirstByteThenRefused)
{
    const std::string body(300 * 1024, 'm');
    serve("Encoder.mlmodelc/graph.onnx", body);
    struct Case {
        const char* name;
        std::string staged; // left by an earlier transfer
        std::string digest;
        std::vector<std::optional<std::string>> rangesAsked;
        bool installed;
    };
    // In the first case 102400 staged bytes are continued with the remaining 204800. The size is
    // then right but the digest is not, so the file is fetched again without a Range header and
    // installed. In the second case no transfer can match the digest, so the one extra fetch fails
    // as well and the error reaches the caller.
    const std::vector<Case> cases {
        { "damaged bytes held from before", std::string(100 * 1024, 'x'), platform::Sha256::of(body),
            { "bytes=102400-", std::nullopt }, true },
        { "a hub that sends another file", "", std::string(64, '0'), { std::nullopt, std::nullopt }, false },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        testing_support::TemporaryDirectory folder;
        const fs::path destination = folder / "graph.onnx";
        // The staging file sits beside the destination under the same name plus ".download", which
        // is where downloadFile looks for a part to continue.
        if (!item.staged.empty())
            platform::writeFileAtomically(destination.string() + ".download", item.staged);
        const size_t asked = server.requests().size();
        // A recorder for each case makes the count below cover one call of downloadFile only.
        LogRecorder log;
        const auto download = [&] {
            utils.downloadFile(Repo::parakeet, "Encoder.mlmodelc/graph.onnx", destination, body.size(),
                DownloadUtils::DownloadConfig::defaults(), {}, item.digest);
        };
        if (item.installed)
            download();
        else
            EXPECT_EQ(thrownBy<DownloadError>(download).kind(), DownloadError::Kind::digestMismatch);
        EXPECT_EQ(fs::exists(destination), item.installed);
        EXPECT_FALSE(fs::exists(destination.string() + ".download"));
        // The fresh start happens once per call, whether it helps or not. Without that limit a hub
        // with a wrong file would be asked for it forever.
        EXPECT_EQ(log.count("fetching it once more from its first byte"), 1u);
        EXPECT_EQ(rangesAskedSince(server, asked), item.rangesAsked);
    }
}

TEST_F(HubTest, ARepositoryCutOffKeepsEveryFinishedFileAndContinuesThePartialOne)
{
    serveRecognitionRepository();
    const std::string graph = platform::readFile(HUB_TEST_GRAPH);
    const std::string graphPath = testing_support::parakeetFolder + "/Encoder.mlmodelc/add.onnx";
    server.declareLFS(graphPath, platform::Sha256::of(graph));
    const std::string graphURL = "/" + testing_support::parakeetFolder + "/resolve/main/Encoder.mlmodelc/add.onnx";
    // Only the first answer for the graph is cut, at half its size, so the second load can finish
    // the file.
    server.cutAfter(graphURL, graph.size() / 2, 1);
    LogRecorder log;

    EXPECT_EQ(
        thrownBy<URLError>([&] { utils.loadModels(Repo::parakeet, requiredNames(), models, anyComputeUnits); }).kind(),
        URLError::Kind::networkConnectionLost);
    // A lost connection does not start a repair within the same call. The caller gets the error
    // and what has arrived stays for the next load.
    EXPECT_FALSE(log.contains("First load failed"));
    // This copy has to be taken before the second load: it names the files the first load asked
    // for, which must not be asked for again.
    const auto fetchedOnce = server.requests();
    const auto loaded = utils.loadModels(Repo::parakeet, requiredNames(), models, anyComputeUnits);

    EXPECT_EQ(loaded.size(), 4u);
    EXPECT_TRUE(log.contains("Continuing the interrupted download of parakeet-tdt-0.6b-v3-coreml"));
    // The marker tells a later load that the folder is unfinished, so it has to be gone once every
    // file is in place.
    EXPECT_FALSE(fs::exists(repositoryFolder() / DownloadUtils::incompleteMarker));
    for (const auto& request : fetchedOnce) {
        // Listings are left out, since only file transfers matter here, and so is the graph, which
        // is rightly asked for twice.
        if (request.path.find("/resolve/") == std::string::npos || request.path == graphURL)
            continue;
        EXPECT_EQ(server.exactRequestCount(request.path), 1u) << request.path << " was fetched again";
    }
    const auto requests = server.requests();
    // Searching from the end finds the graph's latest request, the one made by the second load. It
    // must start at the byte where the first was cut, which is the same halved size.
    const auto last = std::find_if(
        requests.rbegin(), requests.rend(), [&](const auto& request) { return request.path == graphURL; });
    ASSERT_NE(last, requests.rend());
    EXPECT_EQ(last->header("Range"), "bytes=" + std::to_string(graph.size() / 2) + "-");
    EXPECT_EQ(server.exactRequestCount(graphURL), 2u);
}

TEST_F(HubTest, ADigestMismatchEndsTheLoadAfterTwoTransfersWithoutARepair)
{
    serveRecognitionRepository();
    // No file matches this digest. The two transfers are downloadFile's own fetch and its one
    // repeat. The error then leaves loadModels directly, because a repair would only ask the same
    // hub for the same bytes, so the root listing stays at one.
    server.declareLFS(testing_support::parakeetFolder + "/Encoder.mlmodelc/add.onnx", std::string(64, 'e'));
    LogRecorder log;
    EXPECT_EQ(thrownBy<DownloadError>([&] {
        utils.loadModels(Repo::parakeet, requiredNames(), models, anyComputeUnits);
    }).kind(),
        DownloadError::Kind::digestMismatch);
    EXPECT_EQ(server.requestCount("Encoder.mlmodelc/add.onnx"), 2u);
    EXPECT_EQ(server.exactRequestCount(rootListing), 1u);
    EXPECT_FALSE(log.contains("First load failed"));
}

TEST_F(HubTest, GoodTransferReplacesStagingAndOlderFileByOneRename)
{
    const std::string body = "the graph";
    serve("Encoder.mlmodelc/graph.onnx", body);
    const fs::path destination = home / "graph.onnx";
    // The older file has 3 bytes and the new one 9, so it does not pass for already downloaded.
    // The staging file is longer than the whole new file and so cannot be the start of it.
    platform::writeFileAtomically(destination, "old");
    platform::writeFileAtomically(destination.string() + ".download", "a staging file left by a crash");
    std::vector<double> progress;

    utils.downloadFile(
        Repo::parakeet, "Encoder.mlmodelc/graph.onnx", destination, body.size(),
        DownloadUtils::DownloadConfig::defaults(), [&](double fraction) { progress.push_back(fraction); },
        platform::Sha256::of(body));
    EXPECT_EQ(platform::readFile(destination), body);
    EXPECT_FALSE(fs::exists(destination.string() + ".download"));

    LogRecorder log;
    // This call gives no digest, so the matching size is enough to skip the transfer. It still
    // reports progress, so a caller waiting for 1.0 is not left hanging.
    utils.downloadFile(Repo::parakeet, "Encoder.mlmodelc/graph.onnx", destination, body.size(),
        DownloadUtils::DownloadConfig::defaults(), [&](double fraction) { progress.push_back(fraction); });
    EXPECT_TRUE(log.contains("File already downloaded: Encoder.mlmodelc/graph.onnx"));
    // The two calls together report 1.0 twice and nothing smaller.
    EXPECT_EQ(progress, (std::vector<double> { 1.0, 1.0 }));
    EXPECT_EQ(server.requestCount("graph.onnx"), 1u);
}

TEST_F(HubTest, FullDiskGivesAClearErrorAndLeavesNoHalfFile)
{
    const std::string body(2 * 1024 * 1024, 'd');
    serve("Encoder.mlmodelc/graph.onnx", body);
    // The body is eight times as large as the 256 KB the disk holds, so the write has to fail
    // partway through the transfer.
    testing_support::LimitedDisk disk(home / "small", 256 * 1024);
    const fs::path destination = disk.folder() / "graph.onnx";

    const auto error = thrownBy<platform::FileError>([&] {
        utils.downloadFile(Repo::parakeet, "Encoder.mlmodelc/graph.onnx", destination, body.size(),
            DownloadUtils::DownloadConfig::defaults());
    });
    // The kind of the error is checked only where the limit is a real mounted file system.
    // Elsewhere the test relies on the name in the message and on the cleanup.
    if (disk.isMountedFileSystem()) {
        EXPECT_EQ(error.kind(), platform::FileError::Kind::writeOutOfSpace) << error.what();
    }
    // The message names the staging file, which shows that the failure happened before the
    // destination was touched.
    EXPECT_NE(std::string(error.what()).find("graph.onnx.download"), std::string::npos) << error.what();
    EXPECT_FALSE(fs::exists(destination));
    EXPECT_FALSE(fs::exists(destination.string() + ".download"));
}

TEST_F(HubTest, ListingsThatAreNotSoundAreErrors)
{
    struct Case {
        std::string body;
        int status;
        URLError::Kind kind;
    };
    // In order: JSON cut off before its end, no JSON at all, an object instead of an array, an
    // entry without a path, a size given as text, and an lfs record with nothing but a one-letter
    // digest. The last two carry a valid empty listing, so there the status alone makes the answer
    // an error.
    const std::vector<Case> cases {
        { R"([{"type":"file","path":"a.json","size":1})", 200, URLError::Kind::cannotDecodeContent },
        { "<html>", 200, URLError::Kind::cannotDecodeContent },
        { R"({"type":"file"})", 200, URLError::Kind::cannotDecodeContent },
        { R"([{"type":"file","size":1}])", 200, URLError::Kind::cannotDecodeContent },
        { R"([{"type":"file","path":"a.json","size":"1"}])", 200, URLError::Kind::cannotDecodeContent },
        { R"([{"type":"file","path":"a.json","size":1,"lfs":{"sha256":"x"}}])", 200,
            URLError::Kind::cannotDecodeContent },
        { "[]", 404, URLError::Kind::badServerResponse },
        { "[]", 500, URLError::Kind::badServerResponse },
    };
    for (const auto& [body, status, kind] : cases) {
        server.answer(rootListing, { .status = status, .body = body, .contentType = "application/json" });
        EXPECT_EQ(thrownBy<URLError>([&] { utils.listRepoFiles(Repo::parakeet, ""); }).kind(), kind) << body;
    }
}

TEST_F(HubTest, ListingPathsThatLeaveTheRepositoryAreRefused)
{
    // The third path begins inside the repository and leaves it only once its dots are resolved,
    // so looking at the first part of a path is not enough to refuse it.
    for (std::string path : { "../outside.json", "/etc/outside.json", "Encoder.mlmodelc/../../outside.json" }) {
        server.answer(rootListing,
            { .status = 200,
                .body = nlohmann::json::array({ { { "type", "file" }, { "path", path }, { "size", 3 } } }).dump(),
                .contentType = "application/json" });
        const auto error = thrownBy<DownloadError>([&] { utils.downloadRepo(Repo::parakeet, models); });
        EXPECT_EQ(error.kind(), DownloadError::Kind::unsafePath) << path;
    }
    EXPECT_FALSE(fs::exists(home / "outside.json"));
    EXPECT_FALSE(fs::exists(models / "outside.json"));
    // The refusal comes before any transfer, so nothing was fetched that could have been written
    // outside the folder.
    EXPECT_EQ(server.requestCount("/resolve/"), 0u);
}

TEST_F(HubTest, FolderListingsMustNameEntriesBelowTheFolder)
{
    // A listing of Encoder.mlmodelc that names the folder itself, one that
    // names a sibling, and a hub whose every folder holds one more.
    const std::string encoderListing = rootListing + "/Encoder.mlmodelc";
    const auto directory = [](const std::string& path) {
        return nlohmann::json::array({ { { "type", "directory" }, { "path", path }, { "size", 0 } } }).dump();
    };
    struct Case {
        const char* name;
        std::string listing;
    };
    // Each listing answers a request for Encoder.mlmodelc. The first would send the walk back into
    // the same folder, the second leads out of it, and the third shows that comparing the start of
    // the text is not enough: the separator after the folder's name has to match as well.
    const Case cases[] = {
        { "the folder itself", directory("Encoder.mlmodelc") },
        { "a sibling", directory("Decoder.mlmodelc/weights") },
        { "a name that only starts like the folder", directory("Encoder.mlmodelcx") },
    };
    // The root names only this folder, so the walk goes down into it and meets the listing under
    // test.
    server.answer(
        rootListing, { .status = 200, .body = directory("Encoder.mlmodelc"), .contentType = "application/json" });
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        server.answer(encoderListing, { .status = 200, .body = item.listing, .contentType = "application/json" });
        const auto error = thrownBy<DownloadError>([&] { utils.downloadRepo(Repo::parakeet, models); });
        EXPECT_EQ(error.kind(), DownloadError::Kind::unsoundListing) << error.what();
    }

    std::string folder = "Encoder.mlmodelc";
    // Builds Encoder.mlmodelc, Encoder.mlmodelc/d, Encoder.mlmodelc/d/d and so on, each listing
    // naming the next folder down. The chain has to stay longer than maximumFolderDepth, or the
    // walk would run off its end before the limit could stop it.
    for (int depth = 0; depth < 40; ++depth) {
        const std::string inner = folder + "/d";
        server.answer(
            rootListing + "/" + folder, { .status = 200, .body = directory(inner), .contentType = "application/json" });
        folder = inner;
    }
    const size_t listingsBefore = server.requestCount("/tree/main");
    const auto error = thrownBy<DownloadError>([&] { utils.downloadRepo(Repo::parakeet, models); });
    EXPECT_EQ(error.kind(), DownloadError::Kind::unsoundListing) << error.what();
    // One listing for the root and at most one for each level allowed below it.
    EXPECT_LE(server.requestCount("/tree/main") - listingsBefore, DownloadUtils::maximumFolderDepth + 1);
}

TEST_F(HubTest, LargeFileSizesAndDigestsComeFromTheListing)
{
    const std::string graph = "lfs graph";
    serve("Encoder.mlmodelc/coremldata.bin", "{}");
    serve("Encoder.mlmodelc/graph.onnx", graph);
    // downloadRepo takes no digest from its caller, so the mismatch can only come from the one
    // declared in the listing.
    server.declareLFS(testing_support::parakeetFolder + "/Encoder.mlmodelc/graph.onnx", std::string(64, 'f'));
    EXPECT_EQ(thrownBy<DownloadError>([&] { utils.downloadRepo(Repo::parakeet, models); }).kind(),
        DownloadError::Kind::digestMismatch);

    // Only the declared digest changes, not the served file, and the same call now succeeds.
    server.declareLFS(testing_support::parakeetFolder + "/Encoder.mlmodelc/graph.onnx", platform::Sha256::of(graph));
    utils.downloadRepo(Repo::parakeet, models);
    EXPECT_EQ(platform::readFile(repositoryFolder() / "Encoder.mlmodelc" / "graph.onnx"), graph);
}

TEST_F(HubTest, AFolderThatHoldsThePublishedFilesIsInstalledCheckedAsADownloadIs)
{
    using Conversion = platform::ConvertedFile::Conversion;
    const std::string graph = platform::readFile(HUB_TEST_GRAPH);
    const std::string tokens = "<unk> 0\n<blk> 1\n";
    const auto published = [](std::string path, const std::string& bytes) {
        return platform::UpstreamFile { platform::UpstreamFile::Kind::model, "publisher/export", "rev1",
            std::move(path), bytes.size(), platform::Sha256::of(bytes) };
    };
    // The table covers the three ways a repository file comes about: a manifest that is generated,
    // a model taken over as it is, and a vocabulary converted from another file. Only the last two
    // need a source file in the folder, which is why the cases hold just encoder.int8.onnx and
    // tokens.txt.
    const platform::PublishedModels table({ { testing_support::parakeetFolder,
        {
            { "Encoder.mlmodelc/coremldata.bin", platform::GeneratedManifest { "plain", "encoder.int8.onnx" } },
            { "Encoder.mlmodelc/encoder.int8.onnx", published("encoder.int8.onnx", graph) },
            { "parakeet_vocab.json",
                platform::ConvertedFile { Conversion::parakeetVocabulary, { published("tokens.txt", tokens) } } },
        } } });
    std::string damaged = graph;
    damaged[damaged.size() / 2] ^= 0x20;
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
        std::optional<std::string> refusal; // a part of the error
    };
    // The source files may lie in the folder itself or one folder below. The extra "x" makes the
    // model one byte too long, which the size check reports. The damaged model keeps its size and
    // is found only by its digest.
    const std::vector<Case> cases {
        { "the files in the folder", { { "encoder.int8.onnx", graph }, { "tokens.txt", tokens } }, std::nullopt },
        { "the files one folder below", { { "export/encoder.int8.onnx", graph }, { "export/tokens.txt", tokens } },
            std::nullopt },
        { "a file missing", { { "encoder.int8.onnx", graph } }, "holds no tokens.txt" },
        { "a file of another size", { { "encoder.int8.onnx", graph + "x" }, { "tokens.txt", tokens } },
            "but the published encoder.int8.onnx has " + std::to_string(graph.size()) },
        { "a file with other contents", { { "encoder.int8.onnx", damaged }, { "tokens.txt", tokens } },
            "Downloaded file digest mismatch for Encoder.mlmodelc/encoder.int8.onnx" },
        { "no folder at all", {}, "is not a folder" },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        testing_support::TemporaryDirectory folder;
        testing_support::TemporaryDirectory caseModels;
        for (const auto& [path, bytes] : item.files) {
            fs::create_directories((folder / path).parent_path());
            platform::writeFileAtomically(folder / path, bytes);
        }
        // A case without files points at a path that was never created, so it tests a missing
        // folder rather than an empty one.
        const fs::path source = item.files.empty() ? folder / "nothing" : folder.path();
        std::optional<std::string> refusal;
        try {
            DownloadUtils::installRepoFromFolder(Repo::parakeet, source, caseModels.path(), table);
        } catch (const std::exception& error) {
            refusal = error.what();
        }
        const fs::path repository = caseModels / "parakeet-tdt-0.6b-v3-coreml";
        if (item.refusal) {
            // The refusal has to be present before the next line reads it.
            ASSERT_TRUE(refusal);
            EXPECT_NE(refusal->find(*item.refusal), std::string::npos) << *refusal;
            EXPECT_FALSE(fs::exists(repository / "Encoder.mlmodelc" / "encoder.int8.onnx"));
            continue;
        }
        ASSERT_FALSE(refusal) << *refusal;
        EXPECT_EQ(platform::readFile(repository / "Encoder.mlmodelc" / "encoder.int8.onnx"), graph);
        EXPECT_TRUE(fs::exists(repository / "Encoder.mlmodelc" / "coremldata.bin"));
        // The conversion turns each line around: "<unk> 0" becomes the entry "0": "<unk>", with
        // the number as a text key.
        EXPECT_EQ(nlohmann::json::parse(platform::readFile(repository / "parakeet_vocab.json")),
            (nlohmann::json { { "0", "<unk>" }, { "1", "<blk>" } }));
        EXPECT_FALSE(fs::exists(repository / DownloadUtils::incompleteMarker));
    }
    EXPECT_TRUE(server.requests().empty()) << "nothing asks the network";
}

TEST_F(HubTest, OfflineDiarizerBundlesLandInTheirSubfolder)
{
    server.putFile("Quenlith/speaker-diarization-coreml/Segmentation.mlmodelc/coremldata.bin", "{}");
    server.putFile("Quenlith/speaker-diarization-coreml/pyannote_segmentation.mlmodelc/coremldata.bin", "{}");
    // The "offline" variant picks the bundles it needs and puts them in a subfolder of their own.
    // The other published bundle must not turn up in the repository's folder.
    utils.downloadRepo(Repo::diarizer, models, "offline");
    const fs::path repository = models / "speaker-diarization-coreml";
    EXPECT_TRUE(fs::exists(repository / "speaker-diarization-offline/Segmentation.mlmodelc/coremldata.bin"));
    EXPECT_FALSE(fs::exists(repository / "pyannote_segmentation.mlmodelc"));
}

TEST(ProgressHandlerTest, LogsTenthsOfLargeFilesOnly)
{
    // The limit itself still counts as small and gives an empty handler. One byte more gives a
    // working one.
    EXPECT_FALSE(DownloadUtils::createProgressHandler("a/b.onnx", 100'000'000));
    const auto handler = DownloadUtils::createProgressHandler("Encoder.mlmodelc/weights/", 100'000'001);
    ASSERT_TRUE(handler);
    LogRecorder log;
    // A line is logged when a fraction reaches a new tenth: 0.05 is below the first, 0.12 reaches
    // it, 0.19 is still in the same one, and 0.25 and 1.0 each reach a later one. The line shows
    // the actual percentage, not the tenth, and the name is the last part of the path without its
    // closing slash.
    for (double fraction : { 0.05, 0.12, 0.19, 0.25, 1.0 })
        handler(fraction);
    std::vector<std::string> lines;
    for (const auto& record : log.records())
        lines.push_back(record.message);
    EXPECT_EQ(lines,
        (std::vector<std::string> {
            "Progress: 12% of weights", "Progress: 25% of weights", "Progress: 100% of weights" }));
}

} // namespace
