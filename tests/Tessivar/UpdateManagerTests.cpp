/*
 * Checks version comparison and feed parsing on their own, then drives a whole update manager
 * against a loopback server and a clock moved by hand. The fixture's manager() passes in a
 * callback that appends the offered version to a list, so the tests read outcomes from that list
 * and from the recorded log. A server answer has to be in place before the check that fetches it,
 * and the end of a check is recognised by a new log line.
 */
#include "Tessivar/UpdateManager.h"

#include "Support/DesktopSession.h"
#include "Support/LogRecorder.h"
#include "Support/LoopbackHubServer.h"
#include "Support/ManualClock.h"
#include "Support/TemporaryDirectory.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using namespace testing_support;
using platform::UpdateFeed;
using platform::UpdateFeedError;

TEST(UpdateFeed, ComparesVersionsNumberByNumber)
{
    // Parts compare as numbers, so 1.10.0 beats 1.9.3 because 10 > 9. A missing part counts as
    // zero, and a suffix such as "-beta" does not lower the version.
    const std::tuple<const char*, const char*, int> cases[] = {
        { "1.10.0", "1.9.3", 1 },
        { "0.1", "0.1.0", 0 },
        { "0.1.0", "0.1.1", -1 },
        { "2", "10", -1 },
        { "1.0.0-beta", "1.0.0", 0 },
    };
    for (const auto& [left, right, expected] : cases) {
        SCOPED_TRACE(std::string(left) + " vs " + right);
        EXPECT_EQ(UpdateFeed::compareVersions(left, right), expected);
        EXPECT_EQ(UpdateFeed::compareVersions(right, left), -expected);
    }
}

TEST(UpdateFeed, ReadsOnlyAVersionAndAWebPage)
{
    const auto release = UpdateFeed::parse(R"({"version": "1.2.0", "page": "https://example.org/r/1.2.0"})");
    EXPECT_EQ(release.version, "1.2.0");
    EXPECT_EQ(release.page, "https://example.org/r/1.2.0");
    for (const char* bad : { "not json", "[]", R"({"version": 3, "page": "https://x"})", R"({"version": "1"})",
             R"({"version": "1", "page": "file:///etc/passwd"})", R"({"version": "1", "page": "javascript:x"})" }) {
        SCOPED_TRACE(bad);
        try {
            UpdateFeed::parse(bad);
            // ADD_FAILURE records the failure without throwing, so the remaining inputs are still
            // tried.
            ADD_FAILURE() << "accepted";
        } catch (const UpdateFeedError& error) {
            EXPECT_EQ(error.kind(), UpdateFeedError::Kind::malformed);
        }
    }
}

class UpdateManagerTest : public testing::Test {
protected:
    // The callback writes to the fixture through `this`. Tests keep the manager in a local
    // variable, which is destroyed before the fixture's members.
    std::unique_ptr<tessivar::UpdateManager> manager(std::optional<UpdateFeed> feed)
    {
        return std::make_unique<tessivar::UpdateManager>(std::move(feed),
            tessivar::UpdateManager::Version { "0.1.0", "7" }, clock,
            [this](const platform::Release& release) { offered.push_back(release.version); });
    }

    LogRecorder log;
    ManualClock clock;
    TemporaryDirectory folder;
    // Built from folder.path(), so it must stay declared after `folder`.
    LoopbackHubServer server { folder.path() };
    std::vector<std::string> offered;
};

TEST_F(UpdateManagerTest, WithoutAFeedChecksNothingAndSaysSo)
{
    auto updates = manager(std::nullopt);
    EXPECT_EQ(updates->currentVersion(), "0.1.0 (Build 7)");
    updates->initialize();
    EXPECT_TRUE(log.contains("[UpdateManager] No update feed address was set"));
    updates->checkForUpdates();
    EXPECT_TRUE(updates->isCheckingForUpdates.get());
    // With no feed no answer can come that would clear the flag; the passing of busyFlagDuration
    // alone does it.
    clock.advance(tessivar::UpdateManager::busyFlagDuration);
    EXPECT_FALSE(updates->isCheckingForUpdates.get());
    EXPECT_TRUE(offered.empty());
}

TEST_F(UpdateManagerTest, OffersANewerReleaseOnceAndIgnoresOlderOnesAndFailures)
{
    const std::string address = server.baseURL() + "/feed.json";
    auto updates = manager(UpdateFeed(address));
    const auto checkWith = [&](std::string body, int status, bool byUser) {
        server.answer("/feed.json", { .status = status, .body = std::move(body), .contentType = "application/json" });
        const auto outcomes = [&] {
            // One phrase for each way a check can end. If the manager words one of them
            // differently, the wait below runs into its ten seconds.
            return log.count("is the newest version") + log.count("Update check failed") + log.count("is available");
        };
        const size_t before = outcomes();
        byUser ? updates->checkForUpdates() : updates->initialize();
        // A failed assertion here leaves only the lambda, and the test body goes on with its next
        // step.
        ASSERT_TRUE(spinUntil([&] { return outcomes() > before; }, 10s));
    };
    checkWith(R"({"version": "0.1.0", "page": "https://example.org/0.1.0"})", 200, false);
    EXPECT_TRUE(offered.empty());
    checkWith("", 503, false);
    EXPECT_TRUE(log.contains("⚠️ Update check failed: The update feed answered with status 503"));
    checkWith(R"({"version": "0.2.0", "page": "https://example.org/0.2.0"})", 200, false);
    checkWith(R"({"version": "0.2.0", "page": "https://example.org/0.2.0"})", 200, false);
    EXPECT_EQ(offered, std::vector<std::string> { "0.2.0" }) << "an automatic check tells of a release once";
    // The same 0.2.0 is now offered a second time, so the list grows from one entry to two.
    checkWith(R"({"version": "0.2.0", "page": "https://example.org/0.2.0"})", 200, true);
    EXPECT_EQ(offered.size(), 2u) << "the user's own check always answers";
    ASSERT_TRUE(updates->availableRelease());
    EXPECT_EQ(updates->availableRelease()->page, "https://example.org/0.2.0");
}

} // namespace
