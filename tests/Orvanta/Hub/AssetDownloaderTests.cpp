/*
 * Runs AssetDownloader against the fixture's local server and checks what ends up on disk. Every
 * case is tried through a descriptor that names source, destination, skip rule and transfer mode,
 * where the mode either writes received data or moves a downloaded file.
 */
#include "HubTestFixture.h"
#include "Orvanta/Hub/AssetDownloader.h"

namespace {

namespace fs = std::filesystem;
using orvanta::AssetDownloader;
using testing_support::HubTest;

class AssetDownloaderTest : public HubTest {
protected:
    // The destination lies in folders not created here, and its name differs from the remote
    // vocab.json. Errors must therefore quote the descriptor's name, not the last part of the URL.
    AssetDownloader::Descriptor descriptor(AssetDownloader::TransferMode mode, bool skipIfExists = false)
    {
        return { "vocab_index.json", server.baseURL() + "/owner/repo/resolve/main/vocab.json",
            home / "deep" / "folder" / "vocab_index.json", skipIfExists, std::move(mode) };
    }

    platform::URLSession session;
    orvanta::AppLogger logger { "Tests" };
    AssetDownloader::DataMode dataMode { AssetDownloader::defaultDataWriter };
    AssetDownloader::FileMode fileMode { AssetDownloader::defaultFileMover };
};

TEST_F(AssetDownloaderTest, FetchesIntoNewFoldersAndReplacesUnlessSkipped)
{
    server.putFile("owner/repo/vocab.json", "fresh");
    const auto data = descriptor(dataMode);
    EXPECT_EQ(AssetDownloader::ensure(data, session, logger), data.destinationURL);
    EXPECT_EQ(platform::readFile(data.destinationURL), "fresh");

    platform::writeFileAtomically(data.destinationURL, "old");
    // With skipIfExists set the old content stays, and the request count of one proves that the
    // server was not even asked.
    AssetDownloader::ensure(descriptor(dataMode, true), session, logger);
    EXPECT_EQ(platform::readFile(data.destinationURL), "old");
    EXPECT_EQ(server.requestCount("vocab.json"), 1u);

    // File mode has to replace a destination that already exists.
    AssetDownloader::ensure(descriptor(fileMode), session, logger);
    EXPECT_EQ(platform::readFile(data.destinationURL), "fresh");
    // Exactly one entry in the folder means no temporary file was left beside the result.
    EXPECT_EQ(std::distance(fs::directory_iterator(data.destinationURL.parent_path()), fs::directory_iterator()), 1);
}

TEST_F(AssetDownloaderTest, UnsuccessfulStatusLeavesTheDestinationAlone)
{
    // Nothing was put on the server, so both modes meet a 404.
    for (const auto& mode : { AssetDownloader::TransferMode(dataMode), AssetDownloader::TransferMode(fileMode) }) {
        const auto missing = descriptor(mode);
        try {
            AssetDownloader::ensure(missing, session, logger);
            ADD_FAILURE() << "a 404 was accepted";
        } catch (const AssetDownloader::Error& error) {
            EXPECT_EQ(error.statusCode(), 404);
            EXPECT_STREQ(error.what(), "Unexpected response (status 404) while downloading vocab_index.json");
        }
        EXPECT_FALSE(fs::exists(missing.destinationURL));
        // The parent folder is created even when the download fails, but must hold no partial
        // file; is_empty would throw if the folder were missing.
        EXPECT_TRUE(fs::is_empty(missing.destinationURL.parent_path()));
    }
    EXPECT_THROW(
        AssetDownloader::fetchData(server.baseURL() + "/none", "none", session, logger), AssetDownloader::Error);
}

} // namespace
