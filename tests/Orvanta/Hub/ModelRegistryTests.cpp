#include <gtest/gtest.h>

#include "Orvanta/Hub/ModelRegistry.h"
#include "Support/LogRecorder.h"
#include "Support/ScopedEnvironment.h"

namespace {

using orvanta::ModelRegistry;
using testing_support::LogRecorder;
using testing_support::ScopedEnvironment;

class ModelRegistryTest : public ::testing::Test {
protected:
    ModelRegistryTest()
    {
        environment.unset("REGISTRY_URL").unset("MODEL_REGISTRY_URL").unset("https_proxy").unset("http_proxy");
    }
    ScopedEnvironment environment;
};

TEST_F(ModelRegistryTest, AddressesJoinTheBaseVerbatim)
{
    EXPECT_TRUE(ModelRegistry::usesBuiltInOrigin());
    EXPECT_EQ(ModelRegistry::apiModels("Quenlith/parakeet-tdt-0.6b-v3-coreml", "tree/main"),
        "https://huggingface.co/api/models/Quenlith/parakeet-tdt-0.6b-v3-coreml/tree/main");
    EXPECT_EQ(ModelRegistry::resolveModel(
                  "Quenlith/speaker-diarization-coreml", "speaker-diarization-offline/Segmentation.mlmodelc"),
        "https://huggingface.co/Quenlith/speaker-diarization-coreml/resolve/main/"
        "speaker-diarization-offline/Segmentation.mlmodelc");
    EXPECT_EQ(ModelRegistry::resolveDatasetBase("owner/set"), "https://huggingface.co/datasets/owner/set/resolve/main");
    EXPECT_EQ(ModelRegistry::apiDatasets("owner/set", "tree/main"),
        "https://huggingface.co/api/datasets/owner/set/tree/main");
    EXPECT_EQ(ModelRegistry::resolveDataset("owner/set", "a.json"),
        "https://huggingface.co/datasets/owner/set/resolve/main/a.json");
}

TEST_F(ModelRegistryTest, EnvironmentOverridesTheOriginInOrder)
{
    environment.set("MODEL_REGISTRY_URL", "http://second.example");
    EXPECT_EQ(ModelRegistry::baseURL(), "http://second.example");
    environment.set("REGISTRY_URL", "http://first.example/");
    EXPECT_EQ(ModelRegistry::resolveModel("o/r", "f"), "http://first.example//o/r/resolve/main/f");
    EXPECT_FALSE(ModelRegistry::usesBuiltInOrigin());
    environment.set("REGISTRY_URL", "");
    EXPECT_EQ(ModelRegistry::baseURL(), "");
    try {
        ModelRegistry::apiModels("o/r", "tree/main");
        ADD_FAILURE() << "an address without a base is no URL";
    } catch (const ModelRegistry::Error& error) {
        EXPECT_STREQ(error.what(), "Invalid URL construction: /api/models/o/r/tree/main");
    }
}

TEST_F(ModelRegistryTest, ProxiesNeedHostAndPortAndNeverLogCredentials)
{
    EXPECT_FALSE(ModelRegistry::configureProxySettings().has_value());

    LogRecorder log;
    environment.set("https_proxy", "http://proxy.example:3128").set("http_proxy", "http://user:secret@plain.example");
    auto settings = ModelRegistry::configureProxySettings();
    ASSERT_TRUE(settings.has_value());
    ASSERT_TRUE(settings->https.has_value());
    EXPECT_EQ(settings->https->host, "proxy.example");
    EXPECT_EQ(settings->https->port, 3128);
    EXPECT_FALSE(settings->http.has_value());
    EXPECT_TRUE(log.contains(platform::LogLevel::info, "Configured HTTPS proxy: proxy.example:3128"));
    EXPECT_TRUE(log.contains("Invalid HTTP proxy URL: http://plain.example"));
    EXPECT_FALSE(log.contains("secret"));

    environment.set("http_proxy", "http://plain.example:8080");
    EXPECT_EQ(ModelRegistry::configureProxySettings()->http->port, 8080);
    environment.set("https_proxy", "no proxy at all").set("http_proxy", "http://:80");
    EXPECT_FALSE(ModelRegistry::configureProxySettings().has_value());
}

TEST(ProxyRedactionTest, LeavesOutUserNameAndPassword)
{
    EXPECT_EQ(ModelRegistry::redactedProxyValue("http://user:pw@host:1/x"), "http://host:1/x");
    EXPECT_EQ(ModelRegistry::redactedProxyValue("user:p@ss@host"), "host");
    EXPECT_EQ(ModelRegistry::redactedProxyValue("http://host:1"), "http://host:1");
}

// Runs last in its program: an override lasts for the rest of the process.
TEST_F(ModelRegistryTest, StoredOverrideWinsOverEveryVariable)
{
    environment.set("REGISTRY_URL", "http://first.example");
    ModelRegistry::setBaseURL("http://stored.example");
    EXPECT_EQ(ModelRegistry::baseURL(), "http://stored.example");
    EXPECT_FALSE(ModelRegistry::usesBuiltInOrigin());
}

} // namespace
