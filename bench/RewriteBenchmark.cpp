// tessivar-bench rewrite [ROUNDS]: rewrites a dictation ROUNDS times (50 by
// default) through the personas engine, the OpenRouter provider and its HTTP
// client against a loopback service whose model answers after a fixed think
// time, and reports the time the product adds to the service's own (median and
// 90th percentile; it should stay under 5 ms). Then one transcript of 20,000
// words goes out and must come back whole.
#include "bench/RewriteBenchmark.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QCoroTask>

#include "Support/FakeKeychain.h"
#include "Support/LoopbackChatServer.h"
#include "Support/PersonasEngineRig.h"
#include "TessivarCore/Rewriting/Keychain/KeychainService.h"
#include "TessivarCore/Rewriting/OpenRouter/OpenRouterModelCache.h"
#include "TessivarCore/Rewriting/OpenRouter/OpenRouterNetworkService.h"
#include "TessivarCore/Rewriting/OpenRouter/OpenRouterProvider.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int defaultRounds = 50;
constexpr int warmUpRounds = 3;
constexpr int longTranscriptWords = 20'000;
constexpr std::chrono::milliseconds thinkTime { 20 };
constexpr const char* apiKey = "sk-or-v1-bench";
const std::string dictation = "so um I think we should move the meeting to Thursday afternoon if that works for "
                              "everyone and uh I will send the notes tonight";

// The eleven words repeat with single spaces between them and none at either end. As 20,000 is
// 1,818 times 11 plus 2, the text stops after "the quarterly".
std::string longTranscript()
{
    static constexpr const char* words[]
        = { "the", "quarterly", "report", "shows", "steady", "growth", "in", "every", "region", "we", "serve" };
    std::string text;
    for (int index = 0; index < longTranscriptWords; ++index) {
        text += index ? " " : "";
        text += words[index % std::size(words)];
    }
    return text;
}

double milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

// Picks the value at fraction times size in a sorted copy, cut down to a whole index. With 50
// values, 0.5 gives index 25 and 0.9 index 45; 1.0 would give 50, so it is held to 49, the
// largest. The values must not be empty, or size minus one wraps round.
double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(fraction * static_cast<double>(values.size())))];
}

// The service's own time for the last answer: the model's think time and
// everything else inside its handler.
class TimedService {
public:
    TimedService()
    {
        server.acceptKey(apiKey);
        // The model sends back what it was given, so an answer can be checked by comparing it with
        // its input. The callback holds this, so the object has to stay where it was made.
        server.setModel([this](const std::string& message) {
            const auto start = Clock::now();
            std::this_thread::sleep_for(thinkTime);
            std::string answer = message;
            // The measured time is stored, not the nominal 20 ms, so a sleep that overruns is not
            // charged to the product.
            lastServiceNanoseconds = (Clock::now() - start).count();
            return answer;
        });
    }

    testing_support::LoopbackChatServer server;
    // Holds one answer's time, so it must be read before the next request goes out. Being atomic,
    // it can be written on a server thread and read on the benchmark's.
    std::atomic<Clock::rep> lastServiceNanoseconds { 0 };
};

} // namespace

int runRewriteBenchmark(int argc, char** argv)
{
    const int rounds = argc >= 1 ? std::max(1, std::atoi(argv[0])) : defaultRounds;
    // Qt keeps hold of the argument count and array, so these locals have to outlive the
    // application object.
    int applicationArguments = 1;
    char name[] = "tessivar-bench";
    char* applicationArgv[] = { name, nullptr };
    QCoreApplication application(applicationArguments, applicationArgv);

    // The server comes first because its origin goes into the environment, which is set before the
    // network service below is made.
    TimedService service;
    ::setenv("TESSIVAR_OPENROUTER_URL", service.server.origin().c_str(), 1);
    testing_support::PersonasEngineRig rig;
    rig.state.selectedAIProviderId = "openrouter";
    auto platformKeychain = std::make_shared<testing_support::FakeKeychain>();
    platformKeychain->store("com.tessivar.Tessivar", "api-key-openrouter", apiKey);
    tessivar::KeychainService keychain(platformKeychain);
    tessivar::OpenRouterModelCache catalogue(rig.defaults);
    const auto engine = rig.makeEngine(std::make_shared<tessivar::OpenRouterProvider>(
        keychain, catalogue, std::make_shared<tessivar::OpenRouterNetworkService>()));

    const auto rewrite = [&](const std::string& text) {
        const auto start = Clock::now();
        // waitFor serves the event loop until the coroutine is done, so the total covers the whole
        // trip.
        std::string result = QCoro::waitFor(engine->processTranscription(text, tessivar::Persona::cleanup()));
        const auto total = Clock::now() - start;
        return std::pair { std::move(result), total };
    };

    std::vector<double> totals, added;
    bool allWhole = true;
    // The first three rounds are checked for a whole answer but left out of the times, so 50
    // rounds mean 53 rewrites.
    for (int round = 0; round < warmUpRounds + rounds; ++round) {
        const auto [result, total] = rewrite(dictation);
        allWhole = allWhole && result == dictation;
        if (round < warmUpRounds)
            continue;
        totals.push_back(milliseconds(total));
        // A total of 22.5 ms with 20.1 ms spent in the handler counts as 2.4 ms added.
        added.push_back(milliseconds(total - Clock::duration(service.lastServiceNanoseconds.load())));
    }
    std::printf(
        "{\"benchmark\": \"rewrite\", \"rounds\": %d, \"words\": %zu, \"think_ms\": %lld, "
        "\"total_ms_median\": %.3f, \"added_ms_median\": %.3f, \"added_ms_p90\": %.3f, \"added_ms_max\": %.3f}\n",
        rounds, static_cast<size_t>(std::count(dictation.begin(), dictation.end(), ' ') + 1),
        static_cast<long long>(thinkTime.count()), percentile(totals, 0.5), percentile(added, 0.5),
        percentile(added, 0.9), percentile(added, 1.0));

    const std::string transcript = longTranscript();
    const auto [result, total] = rewrite(transcript);
    const bool whole = result == transcript;
    std::printf("{\"benchmark\": \"rewrite-long\", \"words\": %d, \"bytes\": %zu, \"whole\": %s, \"total_ms\": %.3f, "
                "\"added_ms\": %.3f}\n",
        longTranscriptWords, transcript.size(), whole ? "true" : "false", milliseconds(total),
        milliseconds(total - Clock::duration(service.lastServiceNanoseconds.load())));
    // The limit applies to the median of the short rewrites; the 90th percentile, the maximum and
    // the long transcript's time are just reported. The run also fails if a text came back changed
    // or the rig has anything posted.
    const bool quickEnough = percentile(added, 0.5) < 5.0;
    return allWhole && whole && rig.posted->posted.empty() && quickEnough ? 0 : 1;
}

} // namespace bench
