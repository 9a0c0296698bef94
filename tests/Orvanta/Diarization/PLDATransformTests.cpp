// The PLDA projection on a scripted model (batches, checks, failures) and on
// the stand-in graph through ONNX Runtime, and the decoding of its psi.
#include <numeric>
#include <stop_token>

#include <gtest/gtest.h>

#include "Orvanta/Diarization/OfflineDiarizationError.h"
#include "Orvanta/Diarization/OfflineDiarizerModels.h"
#include "Orvanta/Diarization/PLDATransform.h"
#include "Platform/Base/Files.h"
#include "Platform/Inference/ModelError.h"
#include "Support/LogRecorder.h"
#include "Support/ScriptedModel.h"

namespace orvanta {
namespace {

using platform::ArrayDataType;
using platform::MultiArray;
using testing_support::ScriptedModel;

// The path comes from a macro that the build has to define; this file does not compile without it.
const std::filesystem::path networks = TESSIVAR_DIARIZATION_NETWORKS;

// rho[j] of row i = 1000·i + j + the row's first value: easy to check, and
// tells rows apart.
ScriptedModel indexingModel()
{
    return ScriptedModel::make("embeddings", [](const platform::FeatureProvider& input) {
        const auto embeddings = input.array("embeddings")->toFloats();
        // The row count is taken from the number of values, so the same model serves the one-row
        // warm-up and any batch: 8192 values make 32 rows.
        const auto rows = static_cast<std::int64_t>(embeddings.size()) / 256;
        auto rho = MultiArray::zeros(ArrayDataType::float32, { rows, 128 });
        // Row 1 of a batch whose first value is 0.25 gets 1000 + 5 + 0.25 = 1005.25 in column 5.
        // The thousands show the place in the batch and the fraction shows which embedding was
        // read.
        for (std::int64_t row = 0; row < rows; ++row)
            for (std::int64_t column = 0; column < 128; ++column)
                rho.setValue(
                    row * 128 + column, 1000.0 * row + column + embeddings[static_cast<std::size_t>(row * 256)]);
        return platform::DictionaryFeatureProvider({ { "rho", rho } });
    });
}

// Row i is filled with i / 4. Quarters are exact in binary floating point, so the sums that the
// model builds from them can be compared without a loose tolerance.
std::vector<std::vector<float>> embeddings(std::size_t count)
{
    std::vector<std::vector<float>> rows;
    for (std::size_t index = 0; index < count; ++index)
        rows.push_back(std::vector<float>(256, static_cast<float>(index) / 4));
    return rows;
}

TEST(PLDATransform, ProjectsInBatchesOfThirtyTwoInOrder)
{
    auto scripted = indexingModel();
    const PLDATransform plda(scripted.model, { 1.0 });
    // An empty list gives an empty result without touching the model. The count of 0 also shows
    // that the constructor runs no warm-up; that waits for the first real transform.
    EXPECT_TRUE(plda.transform(std::vector<std::vector<float>> {}).empty());
    EXPECT_EQ(scripted.predictions(), 0u);

    const auto rows = plda.transform(embeddings(33));
    // One warm-up, then 33 embeddings cut into 32 and 1. This is an ASSERT because the next lines
    // index the recorded inputs.
    ASSERT_EQ(scripted.predictions(), 3u);
    EXPECT_EQ((*scripted.inputs)[0].shape(), (MultiArray::Shape { 1, 256 }));
    // The warm-up row is all zeros, which tells it apart from a batch that holds real embeddings,
    // apart from embedding 0.
    EXPECT_EQ((*scripted.inputs)[0].toFloats(), std::vector<float>(256, 0.0f));
    EXPECT_EQ((*scripted.inputs)[1].shape(), (MultiArray::Shape { 32, 256 }));
    EXPECT_EQ((*scripted.inputs)[2].shape(), (MultiArray::Shape { 1, 256 }));
    ASSERT_EQ(rows.size(), 33u);
    for (std::size_t index = 0; index < rows.size(); ++index) {
        ASSERT_EQ(rows[index].size(), 128u);
        // The model numbers rows within a batch, so embedding 32 is row 0 of the second batch and
        // its column 5 is 0 + 5 + 8 = 13. One uncut batch would give 32013 there.
        const double rowInBatch = static_cast<double>(index % 32);
        EXPECT_DOUBLE_EQ(rows[index][5], 1000.0 * rowInBatch + 5 + static_cast<double>(index) / 4) << index;
    }
    // The overload for one embedding returns a single row: 1000 × 0 + 7 + 2 = 9 in column 7.
    const auto single = plda.transform(std::vector<float>(256, 2.0f));
    EXPECT_DOUBLE_EQ(single[7], 9.0);
}

TEST(PLDATransform, RefusesWrongEmbeddingsAndWrongAnswers)
{
    auto counting = indexingModel();
    auto wrongLengths = embeddings(4);
    // Only the third of four embeddings is short. The whole call must be refused before any
    // prediction, warm-up included, which the count of 0 below confirms.
    wrongLengths[2].pop_back();
    try {
        PLDATransform(counting.model, {}).transform(wrongLengths);
        ADD_FAILURE() << "no error";
    } catch (const OfflineDiarizationError& error) {
        EXPECT_EQ(error.kind(), OfflineDiarizationError::Kind::invalidConfiguration);
        EXPECT_EQ(std::string(error.what()), "Invalid configuration: Expected 256-dim embeddings, got 255");
    }
    EXPECT_EQ(counting.predictions(), 0u);
    EXPECT_THROW(
        {
            try {
                PLDATransform(counting.model, {}).transform(std::vector<float>(128));
            } catch (const OfflineDiarizationError& error) {
                // The overload for one embedding has its own wording, with "embedding" in the
                // singular, so the two texts must be kept apart.
                EXPECT_EQ(std::string(error.what()), "Invalid configuration: Expected 256-dim embedding, got 128");
                // Rethrown so that EXPECT_THROW still sees the exception; swallowing it here would
                // make the outer check fail.
                throw;
            }
        },
        OfflineDiarizationError);

    struct Case {
        const char* name;
        platform::DictionaryFeatureProvider answer;
        std::string description;
    };
    // All rows answer a request for 3 embeddings, so a correct rho holds 3 × 128 = 384 floats. The
    // last row gives 3 × 64 = 192, the count quoted in its message.
    const Case cases[] = {
        { "no rho",
            platform::DictionaryFeatureProvider(
                { { "projection", MultiArray::zeros(ArrayDataType::float32, { 3, 128 }) } }),
            "Processing failed: PldaRho model did not produce rho output" },
        { "rho of another type",
            platform::DictionaryFeatureProvider({ { "rho", MultiArray::zeros(ArrayDataType::float64, { 3, 128 }) } }),
            "Processing failed: PldaRho model gave rho as float64 values, not 32-bit floats" },
        { "too few values",
            platform::DictionaryFeatureProvider({ { "rho", MultiArray::zeros(ArrayDataType::float32, { 3, 64 }) } }),
            "Processing failed: PldaRho model gave 192 rho values for 3 embeddings of 128" },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        // The lambda holds item by reference, so the model is built and used within one turn of
        // the loop.
        auto scripted
            = ScriptedModel::make("embeddings", [&](const platform::FeatureProvider&) { return item.answer; });
        try {
            PLDATransform(scripted.model, {}).transform(embeddings(3));
            ADD_FAILURE() << "no error";
        } catch (const OfflineDiarizationError& error) {
            EXPECT_EQ(std::string(error.what()), item.description);
        }
    }
}

TEST(PLDATransform, AFailedWarmUpIsNotedAndACancelledOneStops)
{
    auto working = indexingModel();
    int calls = 0;
    auto scripted = ScriptedModel::make("embeddings", [&](const platform::FeatureProvider& input) {
        // Only the first call, the warm-up, throws; later calls are passed on to the working
        // model. A warm-up failure may therefore cost a log line but not the result.
        if (calls++ == 0)
            throw platform::ModelError(platform::ModelError::Kind::predictionFailed, "not yet");
        return working.model->prediction(input);
    });
    testing_support::LogRecorder log;
    EXPECT_EQ(PLDATransform(scripted.model, {}).transform(embeddings(2)).size(), 2u);
    EXPECT_TRUE(log.contains("PLDA warmup skipped due to error: not yet"));

    std::stop_source stop;
    // The stop is requested before the call and the model itself works, so the cancelled error can
    // only come from the token.
    stop.request_stop();
    try {
        PLDATransform(working.model, {}).transform(embeddings(2), stop.get_token());
        ADD_FAILURE() << "not cancelled";
    } catch (const OfflineDiarizationError& error) {
        EXPECT_EQ(error.kind(), OfflineDiarizationError::Kind::cancelled);
    }
}

TEST(PLDATransform, ScoresAreCosines)
{
    std::vector<double> a(128), b(128, 0.0);
    std::iota(a.begin(), a.end(), 1.0);
    // b has a single nonzero component, so the cosine is 1 × 3 / (|a| × 3) = 1 / |a|. The 3
    // cancels, which shows that length does not count. For a = 1 to 128, |a| is the square root of
    // 707264, about 841.
    b[0] = 3.0;
    EXPECT_NEAR(PLDATransform::score(a, a), 1.0, 1e-12);
    EXPECT_NEAR(
        PLDATransform::score(a, b), 1.0 / std::sqrt(std::inner_product(a.begin(), a.end(), a.begin(), 0.0)), 1e-12);
    // A vector of zeros has no direction; the score is defined as 0 where the plain formula would
    // divide 0 by 0 and give NaN.
    EXPECT_EQ(PLDATransform::score(a, std::vector<double>(128, 0.0)), 0.0);
    // These two are identical, so their cosine would be 1. The 0 shows that vectors not 128 long
    // are turned down even when their lengths agree.
    EXPECT_EQ(PLDATransform::score(std::vector<double>(127, 1.0), std::vector<double>(127, 1.0)), 0.0);
    EXPECT_EQ(PLDATransform::score(a, std::vector<double>(127, 1.0)), 0.0);
}

TEST(OfflineDiarizerModels, LoadsTheProjectionAndItsPsi)
{
    const auto models = OfflineDiarizerModels::load(networks / "plda");
    EXPECT_EQ(models.pldaPsi, std::vector<double>(128, 2.0));
    const PLDATransform plda(models.pldaRhoModel, models.pldaPsi);
    std::vector<float> embedding(256);
    std::iota(embedding.begin(), embedding.end(), 0.0f);
    const auto rho = plda.transform(embedding);
    ASSERT_EQ(rho.size(), 128u);
    // The input is the ramp 0 to 255, and output j is four times the mean of inputs 2j and 2j + 1.
    // For j = 3 the inputs are 6 and 7, so rho is 4 × 6.5 = 26. A swapped or shifted column would
    // break the pattern.
    for (std::size_t index = 0; index < rho.size(); ++index)
        EXPECT_FLOAT_EQ(rho[index], 4.0f * (2 * index + 0.5f)) << index;

    struct Case {
        const char* json;
        // Null marks the row that must decode; any other value is the full error text.
        const char* description;
    };
    // JSON that cannot be parsed and JSON that lacks the tensor share one message, while a tensor
    // that is present but unusable has messages of its own.
    const Case cases[] = {
        { R"({"tensors": {"psi": {"data_base64": ""}}})", "Processing failed: PLDA psi tensor is empty" },
        { R"({"tensors": {"psi": {"data_base64": "AACAPw=="}}})", nullptr },
        { R"({"tensors": {"psi": {"data_base64": "AACA"}}})",
            "Processing failed: PLDA psi tensor is not base64 of 32-bit floats" },
        { R"({"tensors": {"psi": {"data_base64": "AAC*Pw=="}}})",
            "Processing failed: PLDA psi tensor is not base64 of 32-bit floats" },
        { R"({"tensors": {}})", "Processing failed: PLDA parameters hold no psi tensor" },
        { "[1, 2", "Processing failed: PLDA parameters hold no psi tensor" },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.json);
        try {
            const auto psi = OfflineDiarizerModels::decodePsi(item.json);
            // Getting here means that decodePsi returned, which is right only for the row without
            // a description.
            EXPECT_EQ(item.description, nullptr);
            EXPECT_EQ(psi, std::vector<double> { 1.0 });
        } catch (const OfflineDiarizationError& error) {
            // Must stop the test on null, because comparing a std::string with a null C string on
            // the next line is undefined behaviour.
            ASSERT_NE(item.description, nullptr) << error.what();
            EXPECT_EQ(std::string(error.what()), item.description);
        }
    }
}

} // namespace
} // namespace orvanta
