/*
 * Compares the program's own file download with a curl pipeline that fetches the same file from a
 * loopback server. A file is generated and hashed, served from a temporary folder, and fetched by
 * both in turn for each round. The fastest run of each side goes into the summary, together with
 * how far resident memory rose during the program's fastest run.
 */
#include "bench/DownloadBenchmark.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "Orvanta/Foundation/SystemInfo.h"
#include "Orvanta/Hub/DownloadUtils.h"
#include "Platform/Base/Files.h"
#include "Platform/Base/Sha256.h"
#include "Support/LoopbackHubServer.h"
#include "Support/ScopedEnvironment.h"
#include "Support/TemporaryDirectory.h"

namespace bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The size of the recognition encoder, the largest file a user downloads.
constexpr std::uint64_t defaultFileBytes = 650'000'000;
// 1 MiB, which is 131,072 of the generator's 64-bit words.
constexpr size_t generationChunkBytes = 1 << 20;
constexpr int rounds = 2;
// Serves both as the file's place below the served repository folder and as the end of its URL, so
// the two stay in step.
const std::string servedPath = "Encoder.mlmodelc/encoder.int8.onnx";

// Writes pseudo-random bytes, so that nothing along the way can compress
// them, and gives their digest.
std::string generateFile(const fs::path& path, std::uint64_t size)
{
    fs::create_directories(path.parent_path());
    std::ofstream stream(path, std::ios::binary);
    std::mt19937_64 generator(42);
    std::vector<std::uint64_t> chunk(generationChunkBytes / sizeof(std::uint64_t));
    platform::Sha256 digest;
    for (std::uint64_t written = 0; written < size;) {
        std::generate(chunk.begin(), chunk.end(), generator);
        // The last chunk is cut to what is left. 650,000,000 bytes make 619 full chunks and a last
        // one of 931,456 bytes.
        const auto length = static_cast<size_t>(std::min<std::uint64_t>(generationChunkBytes, size - written));
        const std::string_view bytes(reinterpret_cast<const char*>(chunk.data()), length);
        stream.write(bytes.data(), static_cast<std::streamsize>(length));
        // Hashing the bytes as they are written gives the digest without reading the file again.
        digest.update(bytes);
        written += length;
    }
    return digest.finish();
}

// Starts the peak resident size afresh, so that the peak of one step is its own.
void resetPeakResidentMemory()
{
    // Writing 5 here makes Linux set the peak back to the current resident size. The temporary
    // stream closes at the end of the statement, so the write has happened when the function
    // returns.
    std::ofstream("/proc/self/clear_refs") << "5";
}

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double runCurl(const std::string& url, const fs::path& destination)
{
    // tee stores the file while sha256sum hashes the same bytes, so the time includes writing and
    // hashing and not just the transfer.
    const std::string command
        = fmt::format("curl -s --fail '{}' | tee '{}' | sha256sum > /dev/null", url, destination.string());
    const auto start = Clock::now();
    const int status = std::system(command.c_str());
    const double seconds = secondsSince(start);
    if (status != 0)
        throw std::runtime_error("curl failed");
    std::printf("{\"benchmark\":\"download\",\"tool\":\"curl | tee | sha256sum\",\"seconds\":%.3f}\n", seconds);
    return seconds;
}

// One download's time, with memory in bytes. The figures stay together so that a peak is compared
// with the starting size of its own run.
struct ProductRun {
    double seconds;
    std::uint64_t residentBefore;
    std::uint64_t residentPeak;
    std::uint64_t residentAfter;
};

ProductRun runProduct(
    orvanta::DownloadUtils& utils, const fs::path& destination, std::uint64_t size, const std::string& sha256)
{
    // Removes the file of the round before, then resets the peak, and only then reads the starting
    // size. A reset after the download would wipe out the peak being measured.
    platform::removeAll(destination);
    resetPeakResidentMemory();
    const auto before = orvanta::SystemInfo::currentResidentMemoryBytes().value_or(0);
    const auto start = Clock::now();
    utils.downloadFile(orvanta::Repo::parakeet, servedPath, destination, size,
        orvanta::DownloadUtils::DownloadConfig::defaults(), {}, sha256);
    // Braced initialisers are evaluated from left to right, so the clock is read before the memory
    // queries. A memory figure that cannot be had becomes 0.
    const ProductRun run { secondsSince(start), before, orvanta::SystemInfo::peakResidentMemoryBytes().value_or(0),
        orvanta::SystemInfo::currentResidentMemoryBytes().value_or(0) };
    std::printf("{\"benchmark\":\"download\",\"tool\":\"DownloadUtils.downloadFile\",\"seconds\":%.3f,"
                "\"residentBeforeBytes\":%llu,\"residentPeakBytes\":%llu,\"residentAfterBytes\":%llu}\n",
        run.seconds, static_cast<unsigned long long>(run.residentBefore),
        static_cast<unsigned long long>(run.residentPeak), static_cast<unsigned long long>(run.residentAfter));
    return run;
}

} // namespace

int runDownloadBenchmark(int argc, char** argv)
{
    const std::uint64_t size = argc >= 1 ? std::stoull(argv[0]) : defaultFileBytes;
    // Declared before the server that serves from it, so the folder is removed after the server is
    // gone.
    testing_support::TemporaryDirectory folder;
    const std::string repository = "Quenlith/parakeet-tdt-0.6b-v3-coreml";
    const std::string sha256 = generateFile(folder / "served" / repository / servedPath, size);
    testing_support::LoopbackHubServer server(folder / "served");
    testing_support::ScopedEnvironment environment;
    // Set before the downloader is made, so that the loopback address is in place whenever the
    // variable is read.
    environment.set("REGISTRY_URL", server.baseURL());
    orvanta::DownloadUtils utils({ .session = std::make_shared<platform::URLSession>(), .loadModel = {} });
    const std::string url = server.baseURL() + "/" + repository + "/resolve/main/" + servedPath;

    // Both bests start at a time no real run reaches, so the first round replaces them.
    double curlBest = 1e9;
    ProductRun productBest { 1e9, 0, 0, 0 };
    for (int round = 0; round < rounds; ++round) {
        curlBest = std::min(curlBest, runCurl(url, folder / "curl.bin"));
        const auto run = runProduct(utils, folder / "product.bin", size, sha256);
        if (run.seconds < productBest.seconds)
            productBest = run;
    }
    const double ratio = productBest.seconds / curlBest;
    // The sizes are unsigned, so a peak below the starting size, such as the 0 of a failed query,
    // would wrap to a huge number without this test.
    const auto residentIncrease = productBest.residentPeak > productBest.residentBefore
        ? productBest.residentPeak - productBest.residentBefore
        : 0;
    // The targets are at most 1.3 times curl's time and a rise below 32 MiB. 2.5 s against 2.0 s
    // gives 1.25 and meets the first; a rise of exactly 33,554,432 bytes misses the second. The
    // verdict is only printed, and the exit code stays 0 either way.
    std::printf("{\"benchmark\":\"download\",\"summary\":true,\"bytes\":%llu,\"ratioToCurl\":%.3f,"
                "\"residentIncreaseBytes\":%llu,\"withinTargets\":%s}\n",
        static_cast<unsigned long long>(size), ratio, static_cast<unsigned long long>(residentIncrease),
        ratio <= 1.3 && residentIncrease < 32ull * 1024 * 1024 ? "true" : "false");
    return 0;
}

} // namespace bench
