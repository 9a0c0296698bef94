// The variational-Bayes refinement against a plain transcription of its
// formulas, on its warm starts and guards, and on the one thing it is for:
// finding the speakers when the agglomerative labels got them wrong.
#include <algorithm>
#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "Orvanta/Diarization/OfflineDiarizationError.h"
#include "Orvanta/Diarization/VBxClustering.h"
#include "Support/LogRecorder.h"
#include "Support/ScriptedModel.h"

namespace orvanta {
namespace {

using Rows = std::vector<std::vector<double>>;
using Labels = std::vector<std::vector<int>>;

// The formulas written out loop by loop, with nothing shared with the kernel.
struct Reference {
    // One row per frame and one column per speaker. After the softmax and after each iteration a
    // row sums to one.
    Rows gamma;
    std::vector<double> pi;
    // Holds one bound per iteration that ran, so its length also tells at which iteration the loop
    // stopped.
    std::vector<double> elbos;
};

// Takes gamma by value and uses that copy as both warm start and working state. X and gamma need
// at least one row each, because D and K are read from their first rows. Each iteration computes
// the speakers from gamma, then gamma from the speakers, then pi from the new gamma.
Reference referenceVBx(
    const Rows& X, const std::vector<double>& phi, Rows gamma, int maxIterations, double epsilon, double Fa, double Fb)
{
    const auto T = X.size(), D = X[0].size(), K = gamma[0].size();
    // A softmax with scale 7 softens the one-hot start. For two speakers the row 1, 0 becomes 1
    // and exp(-7) = 0.00091 before division, so about 0.9991 and 0.0009. An all-zero row comes out
    // even, 1/K each, which is how a frame without a label starts.
    for (auto& row : gamma) {
        double maximum = -INFINITY, sum = 0;
        for (auto& value : row)
            maximum = std::max(maximum, value * 7.0);
        for (auto& value : row)
            sum += value = std::exp(value * 7.0 - maximum);
        for (auto& value : row)
            value /= sum;
    }
    // The speaker weights start equal whatever the warm start says; only gamma carries the labels
    // into the first iteration.
    std::vector<double> pi(K, 1.0 / K), phiFloor(D), G(T);
    Rows rho(T, std::vector<double>(D));
    // The floor keeps the square root below real and above zero when a phi is zero or negative.
    for (std::size_t d = 0; d < D; ++d)
        phiFloor[d] = std::max(phi[d], 1e-12);
    for (std::size_t t = 0; t < T; ++t) {
        double squares = 0;
        for (std::size_t d = 0; d < D; ++d) {
            rho[t][d] = X[t][d] * std::sqrt(phiFloor[d]);
            squares += X[t][d] * X[t][d];
        }
        // This is the log density of the frame under a unit normal. It is the same for each
        // speaker, so it cancels out of gamma, but it still counts in the evidence and so in the
        // bound.
        G[t] = -0.5 * (squares + D * std::log(2 * M_PI));
    }
    std::vector<double> elbos;
    for (int iteration = 0; iteration < maxIterations; ++iteration) {
        Rows invL(K, std::vector<double>(D)), alpha(K, std::vector<double>(D));
        double speakerTerm = 0;
        std::vector<double> s(K, 0);
        for (std::size_t k = 0; k < K; ++k) {
            double N = 0;
            for (std::size_t t = 0; t < T; ++t)
                N += gamma[t][k];
            for (std::size_t d = 0; d < D; ++d) {
                // The variance of the speaker's posterior in this dimension. With Fa/Fb = 0.07/0.8
                // = 0.0875, N = 25 and phi = 2 it is 1/(4.375 + 1), about 0.186. A speaker with no
                // frames gets variance 1 and, through the weighted sum, mean 0.
                invL[k][d] = 1.0 / (Fa / Fb * N * phiFloor[d] + 1);
                double weighted = 0;
                for (std::size_t t = 0; t < T; ++t)
                    weighted += gamma[t][k] * rho[t][d];
                alpha[k][d] = Fa / Fb * invL[k][d] * weighted;
                // Sums the expected square of the speaker variable, variance plus squared mean,
                // weighted by phi. It is the quadratic part subtracted from each frame's score
                // below.
                s[k] += (invL[k][d] + alpha[k][d] * alpha[k][d]) * phiFloor[d];
                // Contributes nothing for a speaker still at variance 1 and mean 0, since log 1 -
                // 1 - 0 + 1 = 0. It turns negative as the posterior moves away from that.
                speakerTerm += std::log(invL[k][d]) - invL[k][d] - alpha[k][d] * alpha[k][d] + 1;
            }
        }
        double evidence = 0;
        for (std::size_t t = 0; t < T; ++t) {
            std::vector<double> y(K);
            for (std::size_t k = 0; k < K; ++k) {
                double dot = 0;
                for (std::size_t d = 0; d < D; ++d)
                    dot += rho[t][d] * alpha[k][d];
                // Here pi is still the one from the previous iteration. The floor of 1e-8 keeps
                // the logarithm finite once a speaker's weight has shrunk to nothing.
                y[k] = Fa * (dot - 0.5 * s[k] + G[t]) + std::log(std::max(pi[k], 1e-8));
            }
            // Taking the largest score out before the exponentials keeps them at 1 or below, so
            // they cannot overflow and their sum is at least 1. The evidence adds the maximum
            // back, giving the log of the full sum.
            const double maximum = *std::max_element(y.begin(), y.end());
            double sum = 0;
            for (std::size_t k = 0; k < K; ++k)
                sum += std::exp(y[k] - maximum);
            for (std::size_t k = 0; k < K; ++k)
                gamma[t][k] = std::exp(y[k] - maximum) / sum;
            evidence += maximum + std::log(sum);
        }
        for (std::size_t k = 0; k < K; ++k) {
            pi[k] = 0;
            // The weight is the speaker's mean share of the frames, so the weights add up to one
            // like the rows of gamma.
            for (std::size_t t = 0; t < T; ++t)
                pi[k] += gamma[t][k] / T;
        }
        // The bound joins this iteration's evidence with the speaker term computed before gamma
        // was updated. It is stored before the stopping test, so the iteration that ends the loop
        // is counted too.
        elbos.push_back(evidence + Fb / 2 * speakerTerm);
        // A change can only be measured from the second iteration on. The limit is on the absolute
        // change, not one relative to the size of the bound.
        if (iteration >= 1 && std::abs(elbos[elbos.size() - 1] - elbos[elbos.size() - 2]) < epsilon)
            break;
    }
    return { gamma, pi, elbos };
}

// Frames around speaker centres that are well apart, labelled by speaker.
struct Speakers {
    Rows frames;
    std::vector<int> labels;
};

// Draws a centre per speaker, scaled by separation, and adds unit noise to it for each frame.
// Frames come out speaker by speaker, so speaker s owns the indices from s * framesEach up to (s +
// 1) * framesEach, and tests index by that order. The seed makes repeated runs on one standard
// library draw the same data.
Speakers speakers(int count, int framesEach, int dimension, double separation, unsigned seed)
{
    std::mt19937 generator(seed);
    std::normal_distribution<double> normal;
    Speakers result;
    for (int speaker = 0; speaker < count; ++speaker) {
        std::vector<double> centre(static_cast<std::size_t>(dimension));
        for (auto& value : centre)
            value = separation * normal(generator);
        for (int frame = 0; frame < framesEach; ++frame) {
            auto row = centre;
            for (auto& value : row)
                value += normal(generator);
            result.frames.push_back(row);
            result.labels.push_back(speaker);
        }
    }
    return result;
}

// The transform needs a model to be built, so it gets a scripted one that would answer with an
// empty provider. Psi is the only part that varies between the tests.
PLDATransform pldaWithPsi(std::vector<double> psi)
{
    auto unused = testing_support::ScriptedModel::make(
        "embeddings", [](const platform::FeatureProvider&) { return platform::DictionaryFeatureProvider(); });
    return PLDATransform(unused.model, std::move(psi));
}

// Sets nothing but the iteration limit; the other settings stay at the config's defaults. The
// tests hand the reference 1e-4, 0.07 and 0.8 as literals, so they agree only while those defaults
// match.
VBxClustering clustering(std::vector<double> psi, int maxIterations = 20)
{
    OfflineDiarizerConfig config;
    config.vbx.maxIterations = maxIterations;
    return VBxClustering(config, pldaWithPsi(std::move(psi)));
}

// Labels are used directly as columns, so they must lie in 0 to speakers - 1, and there may be no
// more of them than rows. Rows past the last label stay zero.
Rows oneHot(const std::vector<int>& labels, std::size_t rows, int speakers)
{
    Rows gamma(rows, std::vector<double>(static_cast<std::size_t>(speakers), 0.0));
    for (std::size_t frame = 0; frame < labels.size(); ++frame)
        gamma[frame][static_cast<std::size_t>(labels[frame])] = 1.0;
    return gamma;
}

void expectNear(const Rows& actual, const Rows& expected, double tolerance)
{
    // A fatal assertion in a helper leaves only the helper. It protects the loops here, while the
    // calling test carries on.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t row = 0; row < actual.size(); ++row)
        for (std::size_t column = 0; column < actual[row].size(); ++column)
            EXPECT_NEAR(actual[row][column], expected[row][column], tolerance) << row << ", " << column;
}

// The same partition as the truth, whatever the speakers' numbers.
void expectSamePartition(const VBxOutput& output, const std::vector<int>& truth)
{
    ASSERT_EQ(output.hardClusters.size(), 1u);
    const auto& found = output.hardClusters[0];
    ASSERT_EQ(found.size(), truth.size());
    // Compares each pair of frames for being together or apart, so found labels 1, 1, 0 match a
    // truth of 0, 0, 2. The cost grows with the square of the frames: 90 frames make 4005 pairs.
    for (std::size_t first = 0; first < found.size(); ++first)
        for (std::size_t second = first + 1; second < found.size(); ++second)
            ASSERT_EQ(found[first] == found[second], truth[first] == truth[second]) << first << ", " << second;
}

// Runs the kernel and the reference on the same frames, psi and warm start, then compares gamma,
// bounds and weights. The rising bound is checked on the kernel's output alone.
TEST(VBxClustering, AgreesWithThePlainFormulasAndItsBoundNeverFalls)
{
    struct Case {
        const char* name;
        int speakers;
        int dimension;
        double separation;
        std::vector<double> psi;
    };
    const Case cases[] = {
        { "two speakers", 2, 16, 0.6, std::vector<double>(16, 2.0) },
        { "four close speakers, uneven psi", 4, 24, 0.2, {} },
        { "psi below the floor", 3, 8, 0.5, { 0, -1, 1e-13, 0.5, 1, 2, 3, 4 } },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        auto data = speakers(item.speakers, 25, item.dimension, item.separation, 11);
        auto psi = item.psi;
        // An empty psi in the table is filled here with values that cycle from 0.5 to 1.1 in steps
        // of 0.1.
        if (psi.empty())
            for (int index = 0; index < item.dimension; ++index)
                psi.push_back(0.5 + 0.1 * (index % 7));
        // A warm start with a third of the labels wrong.
        auto labels = data.labels;
        // Moves every third frame to the next speaker, wrapping from the last to 0. With two
        // speakers of 25 frames that changes 17 of the 50 labels.
        for (std::size_t frame = 0; frame < labels.size(); frame += 3)
            labels[frame] = (labels[frame] + 1) % item.speakers;

        const auto output = clustering(psi, 40).refine(data.frames, labels);
        const auto reference
            = referenceVBx(data.frames, psi, oneHot(labels, labels.size(), item.speakers), 40, 1e-4, 0.07, 0.8);
        expectNear(output.gamma, reference.gamma, 1e-9);
        // Equal lengths mean both stopped at the same iteration, and they make the indexing below
        // valid.
        ASSERT_EQ(output.elbos.size(), reference.elbos.size());
        // The tolerance scales with the bound, which is a sum over all frames and can be large.
        for (std::size_t index = 0; index < output.elbos.size(); ++index)
            EXPECT_NEAR(output.elbos[index], reference.elbos[index], 1e-9 * std::abs(reference.elbos[index]));
        for (std::size_t index = 0; index < output.pi.size(); ++index)
            EXPECT_NEAR(output.pi[index], reference.pi[index], 1e-9);
        // The slack only absorbs rounding once the bound has nearly settled; a real fall would
        // exceed it.
        for (std::size_t index = 1; index < output.elbos.size(); ++index)
            EXPECT_GE(output.elbos[index], output.elbos[index - 1] - 1e-9 * std::abs(output.elbos[index])) << index;
    }
}

TEST(VBxClustering, FindsTheSpeakersWhenTheWarmStartHasThemWrong)
{
    auto data = speakers(3, 30, 128, 1.0, 5);
    // Speakers 1 and 2 merged, and a few of speaker 0 put with them.
    std::vector<int> labels;
    // Frames 0, 4, up to 28 of speaker 0 get label 1, which is 8 of its 30. Speakers 1 and 2 keep
    // their own labels until the next loop.
    for (std::size_t frame = 0; frame < data.labels.size(); ++frame)
        labels.push_back(data.labels[frame] == 0 && frame % 4 != 0 ? 0 : data.labels[frame] == 2 ? 2 : 1);
    // Frames 60 to 89 are speaker 2, and every second one goes to label 1. The start then has 22
    // frames under label 0, 53 under label 1 and 15 under label 2.
    for (std::size_t frame = 60; frame < 90; frame += 2)
        labels[frame] = 1;
    expectSamePartition(clustering(std::vector<double>(128, 1.0)).refine(data.frames, labels), data.labels);
}

TEST(VBxClustering, LabelsWithGapsKeepEverySpeakerApart)
{
    const auto data = speakers(3, 20, 128, 1.0, 11);
    struct Case {
        const char* name;
        std::vector<int> numbers; // the label given to each true speaker
    };
    const Case cases[] = {
        { "gaps", { 0, 2, 5 } },
        { "from 1", { 1, 2, 3 } },
        { "descending, with a negative", { 7, 4, -1 } },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        std::vector<int> labels;
        // The table is indexed by the true speaker, so in the last case speaker 2 carries the
        // label -1. A negative number is a label like the others here, not a mark for no speaker.
        for (const int speaker : data.labels)
            labels.push_back(item.numbers[static_cast<std::size_t>(speaker)]);
        const auto output = clustering(std::vector<double>(128, 1.0)).refine(data.frames, labels);
        // The count is of distinct labels, not the largest label plus one, which would be 6 for
        // the labels 0, 2 and 5.
        EXPECT_EQ(output.numClusters, 3);
        expectSamePartition(output, data.labels);
    }
}

TEST(VBxClustering, WarmStartsFollowTheLabels)
{
    struct Case {
        const char* name;
        std::vector<int> labels;
        int speakers;
        Rows warmStart; // one-hot rows, all zero for a row without label
    };
    // For the labels 2, 1, 3 the ascending order gives 1 column 0, 2 column 1 and 3 column 2, so
    // the first frame's row is 0, 1, 0.
    const Case cases[] = {
        // Labels are renumbered densely in ascending order, so no two share a speaker.
        { "a gap after the first label", { 0, 5, 5 }, 2, { { 1, 0 }, { 0, 1 }, { 0, 1 } } },
        { "gaps between every label", { 0, 2, 5 }, 3, { { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 } } },
        { "labels from 1", { 2, 1, 3 }, 3, { { 0, 1, 0 }, { 1, 0, 0 }, { 0, 0, 1 } } },
        { "negative labels", { -3, 0, 1 }, 3, { { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 } } },
        { "fewer labels than rows", { 1, 0 }, 2, { { 0, 1 }, { 1, 0 }, { 0, 0 } } },
    };
    const Rows frames { { 0.3, -1.2 }, { 2.0, 0.4 }, { -0.7, 0.9 } };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        const auto output = clustering({ 1.0, 1.0 }, 3).refine(frames, item.labels);
        EXPECT_EQ(output.numClusters, item.speakers);
        // The reference starts from the table's rows instead of the labels, so the two gammas
        // agree only if refine built the same warm start.
        const auto reference = referenceVBx(frames, { 1.0, 1.0 }, item.warmStart, 3, 1e-4, 0.07, 0.8);
        expectNear(output.gamma, reference.gamma, 1e-12);
    }

    // Without labels every frame belongs to one single speaker. A softmax over one column is
    // exactly 1, which is why the tolerance for gamma is zero.
    const auto unlabelled = clustering({ 1.0, 1.0 }).refine(frames, {});
    EXPECT_EQ(unlabelled.numClusters, 1);
    EXPECT_EQ(unlabelled.pi, std::vector<double> { 1.0 });
    expectNear(unlabelled.gamma, { { 1.0 }, { 1.0 }, { 1.0 } }, 0);
    EXPECT_EQ(unlabelled.hardClusters, Labels({ { 0, 0, 0 } }));
    // A single iteration has no earlier bound to compare with, yet its own bound is still
    // reported.
    EXPECT_EQ(clustering({ 1.0, 1.0 }, 1).refine(frames, { 0, 1, 0 }).elbos.size(), 1u);
}

TEST(VBxClustering, PsiOfAnotherLengthMeansUnitVariances)
{
    auto data = speakers(2, 10, 128, 0.5, 2);
    // The recorder must exist before the refinement runs, or the warning would go by unheard.
    testing_support::LogRecorder log;
    const auto mismatched = clustering(std::vector<double>(64, 3.0)).refine(data.frames, data.labels);
    const auto identity = clustering(std::vector<double>(128, 1.0)).refine(data.frames, data.labels);
    EXPECT_TRUE(log.contains("PLDA psi dimension (64) mismatches rho dimension (128); falling back to identity"));
    // Exact equality holds because both runs do the same arithmetic on unit variances. The 64
    // values of 3.0 must leave no trace in the result.
    EXPECT_EQ(mismatched.gamma, identity.gamma);
    EXPECT_EQ(mismatched.elbos, identity.elbos);
}

TEST(VBxClustering, TiesGoToTheLowerSpeaker)
{
    // Two speakers that nothing tells apart share every frame equally.
    const auto split = clustering({ 1.0, 1.0 }, 1).refine({ { 0.0 }, { 0.0 } }, { 0, 1 });
    // Zero frames give both speakers mean 0, and each has a soft count of 0.9991 + 0.0009 = 1, so
    // their scores are equal. The hard label then has to come from the tie rule alone.
    EXPECT_DOUBLE_EQ(split.gamma[0][0], split.gamma[0][1]);
    EXPECT_EQ(split.hardClusters, Labels({ { 0, 0 } }));
}

TEST(VBxClustering, RefusesInputItCannotReadAndIgnoresInputWithNothingToRead)
{
    const auto vbx = clustering({ 1.0, 1.0 });
    testing_support::LogRecorder log;
    // No frames is an ordinary empty result, without an exception.
    const auto empty = vbx.refine({}, {});
    EXPECT_TRUE(empty.gamma.empty() && empty.pi.empty() && empty.hardClusters.empty() && empty.elbos.empty());
    EXPECT_EQ(empty.numClusters, 0);
    // Rows that exist but hold no values also give zero clusters; unlike the call above, this one
    // must leave an error in the log.
    EXPECT_EQ(vbx.refine({ {}, {} }, { 0, 1 }).numClusters, 0);
    EXPECT_TRUE(log.contains(platform::LogLevel::error, "VBx received empty feature vectors"));

    struct Case {
        const char* name;
        Rows frames;
        std::vector<int> labels;
        std::string description;
    };
    // Row numbers in the messages count from 0, so frame 1 is the second row. The first row sets
    // the expected length.
    const Case cases[] = {
        { "a shorter row", { { 1, 2 }, { 3 } }, { 0, 1 },
            "Processing failed: VBx frame 1 has 1 values; the first has 2" },
        { "a longer row", { { 1, 2 }, { 3, 4 }, { 5, 6, 7 } }, {},
            "Processing failed: VBx frame 2 has 3 values; the first has 2" },
        { "more labels than rows", { { 1, 2 } }, { 0, 1 }, "Processing failed: VBx received 2 labels for 1 frames" },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        try {
            vbx.refine(item.frames, item.labels);
            // Without this line a call that throws nothing would pass the test unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const OfflineDiarizationError& error) {
            EXPECT_EQ(std::string(error.what()), item.description);
        }
    }
}

TEST(VBxClustering, SizesBeyondThirtyTwoBitsAreRefused)
{
    // One more than the largest signed 32-bit value, 2147483647. The shift is done on a 64-bit
    // value because it would not fit an int.
    const std::int64_t tooMany = std::int64_t { 1 } << 31;
    struct Case {
        std::int64_t frames, dimension, speakers;
        const char* description;
    };
    // The first three cases each push one size over the limit. The last keeps all sizes small but
    // claims two frames of one value while the array holds one.
    const Case cases[] = {
        { tooMany, 1, 1, "Processing failed: VBx frame count exceeds supported range" },
        { 1, 1, tooMany, "Processing failed: VBx speaker count exceeds supported range" },
        { 1, tooMany, 1, "Processing failed: VBx feature dimension exceeds supported range" },
        { 2, 1, 1, "Processing failed: VBx arrays do not match their frame, speaker and feature counts" },
    };
    const std::vector<double> one { 1.0 };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.description);
        try {
            // Every array holds a single element, so the sizes have to be refused before any loop
            // trusts them.
            VBxClustering::runVBx(one, item.frames, item.dimension, one, one, item.speakers, 5, 1e-4, 0.07, 0.8, 7.0);
            ADD_FAILURE() << "no error";
        } catch (const OfflineDiarizationError& error) {
            EXPECT_EQ(std::string(error.what()), item.description);
        }
    }
}

} // namespace
} // namespace orvanta
