/*
 * Refines a hard speaker assignment into soft responsibilities by iterating a variational mixture
 * model. refine checks the shapes, renumbers the labels densely, builds a one-hot warm start and
 * calls runVBx, which scales the features and drives VBxIterations until the ELBO settles or the
 * iteration limit is reached. Each iteration derives the speaker posteriors from the previous
 * responsibilities, then new responsibilities from those posteriors, then the weights. makeOutput
 * finally splits the flat result into rows and picks each row's strongest speaker. Matrices are
 * row-major throughout, which the BLAS calls and the flat arrays both rely on.
 */
#include "Orvanta/Diarization/VBxClustering.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>

#include <Eigen/Core>
#include <cblas.h>
#include <fmt/format.h>
#include <fmt/ranges.h>

#include "Orvanta/Diarization/OfflineDiarizationError.h"

namespace orvanta {
namespace {

using Matrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
using Vector = Eigen::VectorXd;
using RowVector = Eigen::RowVectorXd;

constexpr double logTwoPi = 1.8378770664093453;
// Floors and caps that keep divisions and logarithms finite when a variance, a precision or a
// weight reaches zero.
constexpr double smallestPhi = 1e-12;
constexpr double smallestPrecision = 1e-12;
constexpr double largestInverse = 1e12;
constexpr double smallestWeight = 1e-8;
// Turns a one-hot row into a confident but movable start: with two speakers the labelled one gets
// 1 / (1 + e^-7), about 0.9991, and the other about 0.0009.
constexpr double warmStartSmoothing = 7.0;

// False for NaN, infinity, zero and negative values, so one test guards every normalising division
// here.
bool isPositiveFinite(double value)
{
    return std::isfinite(value) && value > 0.0;
}

// Divides each row by its sum; a row whose sum is not a positive finite
// number becomes uniform.
void normaliseRows(Matrix& gamma)
{
    const double uniform = 1.0 / static_cast<double>(gamma.cols());
    for (Eigen::Index row = 0; row < gamma.rows(); ++row) {
        const double sum = gamma.row(row).sum();
        if (isPositiveFinite(sum))
            gamma.row(row) /= sum;
        else
            gamma.row(row).setConstant(uniform);
    }
}

// Each row becomes softmax(smoothing · row), uniform where that fails.
void smoothRows(Matrix& gamma, double smoothing)
{
    const double uniform = 1.0 / static_cast<double>(gamma.cols());
    for (Eigen::Index row = 0; row < gamma.rows(); ++row) {
        // An array view, not a copy: the operations below write straight into gamma.
        auto values = gamma.row(row).array();
        values *= smoothing;
        // Subtracting the maximum makes the largest exponent 0, so exp cannot overflow and the
        // ratios stay the same. A row of zeros, as an unlabelled frame has, gives 1 in each column
        // and so ends up uniform.
        values = (values - values.maxCoeff()).exp();
        const double sum = values.sum();
        if (isPositiveFinite(sum))
            values /= sum;
        else
            values.setConstant(uniform);
    }
}

// Rejects negative sizes as well as those above the 32-bit maximum; message becomes the reason in
// the error.
void checkRange(std::int64_t value, const char* message)
{
    if (value > std::numeric_limits<std::int32_t>::max() || value < 0)
        throw OfflineDiarizationError::processingFailed(message);
}

// A size that the range guards have checked against the BLAS interface's
// 32-bit integers.
int blasSize(Eigen::Index size)
{
    return static_cast<int>(size);
}

// The iterations of one inference and the work arrays they share, all made
// before the first iteration. Each iteration makes one pass over the frames,
// a block at a time: the block's likelihoods ραᵀ, its responsibilities, and
// its share γᵀρ of the next iteration's speaker means, while its rho rows are
// still in the cache.
class VBxIterations {
public:
    static constexpr Eigen::Index blockFrames = 128;

    // Members are initialised in the order of their declaration, so m_rho and m_gamma must stay
    // declared before the members that are sized or computed from them. The weights start uniform,
    // whatever the warm start says; the soft counts do come from it.
    VBxIterations(Matrix rho, Vector constants, RowVector phi, Matrix gamma, double Fa, double Fb)
        : m_rho(std::move(rho))
        , m_constants(std::move(constants))
        , m_phi(std::move(phi))
        , m_gamma(std::move(gamma))
        , m_Fa(Fa)
        , m_Fb(Fb)
        , m_pi(RowVector::Constant(m_gamma.cols(), 1.0 / static_cast<double>(m_gamma.cols())))
        , m_counts(m_gamma.colwise().sum())
        , m_weighted(m_gamma.cols(), m_rho.cols())
        , m_nextWeighted(m_gamma.cols(), m_rho.cols())
        , m_inverseL(m_gamma.cols(), m_rho.cols())
        , m_alpha(m_gamma.cols(), m_rho.cols())
        , m_spread(m_gamma.cols())
        , m_logLikelihood(m_gamma.rows(), m_gamma.cols())
        , m_logPi(m_gamma.cols())
        , m_maxima(m_gamma.rows())
        , m_sums(m_gamma.rows())
    {
        // The first step needs γᵀρ of the warm start, which no earlier pass has gathered.
        m_weighted.setZero();
        accumulateWeighted(m_weighted, 0, m_gamma.rows());
    }

    // One iteration; returns its ELBO.
    double step()
    {
        // Must run before the pass, while m_counts and m_weighted still describe the previous
        // responsibilities.
        updateSpeakers();
        // A weight of 0 would give a logarithm of minus infinity; the floor stops it at about
        // -18.4.
        m_logPi = m_pi.array().max(smallestWeight).log().matrix();
        m_nextWeighted.setZero();
        double evidence = 0.0;
        // The last block may be shorter: 300 frames go as 128, 128 and 44.
        for (Eigen::Index first = 0; first < m_gamma.rows(); first += blockFrames) {
            const auto rows = std::min(blockFrames, m_gamma.rows() - first);
            // The order within a block is fixed: responsibilities are computed from the block's
            // likelihoods, and the accumulation reads the responsibilities just written.
            updateLikelihoods(first, rows);
            evidence += updateResponsibilities(first, rows);
            accumulateWeighted(m_nextWeighted, first, rows);
        }
        // Swapping makes the sums just gathered the input of the next updateSpeakers without
        // copying; the old matrix is zeroed before its next use.
        std::swap(m_weighted, m_nextWeighted);
        updateWeights();
        // Summed over speakers and dimensions this is log invL - invL - α² + 1, which is minus
        // twice the divergence of each factor's posterior from a standard normal prior. A speaker
        // with no frames has invL 1 and α 0 and adds nothing.
        const double speakers = m_inverseL.array().log().sum() - m_inverseL.sum() - m_alpha.squaredNorm()
            + static_cast<double>(m_alpha.size());
        return evidence + m_Fb / 2.0 * speakers;
    }

    const Matrix& gamma() const { return m_gamma; }
    const RowVector& pi() const { return m_pi; }

private:
    // weighted += γᵀρ over rows frames from first (K × D), through the machine's tuned BLAS.
    void accumulateWeighted(Matrix& weighted, Eigen::Index first, Eigen::Index rows)
    {
        // The final factor 1.0 before the output adds the product to what weighted already holds,
        // which is how the blocks add up. Callers therefore zero the matrix before the first
        // block.
        cblas_dgemm(CblasRowMajor, CblasTrans, CblasNoTrans, blasSize(weighted.rows()), blasSize(weighted.cols()),
            blasSize(rows), 1.0, m_gamma.row(first).data(), blasSize(m_gamma.cols()), m_rho.row(first).data(),
            blasSize(m_rho.cols()), 1.0, weighted.data(), blasSize(weighted.cols()));
    }

    // The posterior of each speaker's factor: variance invL and mean α, from
    // the soft counts and γᵀρ of the previous responsibilities.
    void updateSpeakers()
    {
        const double ratio = m_Fa / m_Fb;
        for (Eigen::Index speaker = 0; speaker < m_inverseL.rows(); ++speaker) {
            for (Eigen::Index dimension = 0; dimension < m_inverseL.cols(); ++dimension) {
                // The 1.0 is the prior's precision. With ratio 0.5, count 10 and φ 2 the precision
                // is 11 and the variance about 0.091; with count 0 the speaker falls back to the
                // prior's variance of 1.
                const double precision = ratio * m_counts[speaker] * m_phi[dimension] + 1.0;
                m_inverseL(speaker, dimension) = precision <= smallestPrecision ? largestInverse : 1.0 / precision;
            }
        }
        // Uses the variances just computed, so it has to follow the loop.
        m_alpha.array() = ratio * m_inverseL.array() * m_weighted.array();
        // For each speaker, the expected squared factor, variance plus squared mean, weighted by φ
        // and summed over the dimensions. updateLikelihoods subtracts half of it.
        m_spread.noalias()
            = ((m_inverseL.array() + m_alpha.array().square()).rowwise() * m_phi.array()).matrix().rowwise().sum();
    }

    // log p = Fa · (ραᵀ − s/2 + G) for rows frames from first.
    void updateLikelihoods(Eigen::Index first, Eigen::Index rows)
    {
        // The factor 0.0 before the output makes this product overwrite the previous iteration's
        // values instead of adding to them.
        cblas_dgemm(CblasRowMajor, CblasNoTrans, CblasTrans, blasSize(rows), blasSize(m_alpha.rows()),
            blasSize(m_rho.cols()), 1.0, m_rho.row(first).data(), blasSize(m_rho.cols()), m_alpha.data(),
            blasSize(m_alpha.cols()), 0.0, m_logLikelihood.row(first).data(), blasSize(m_logLikelihood.cols()));
        auto block = m_logLikelihood.middleRows(first, rows);
        // The spread differs by speaker and is the same for each frame; the constant differs by
        // frame and is the same for each speaker. Hence one goes along the rows and the other
        // along the columns.
        block.rowwise() -= 0.5 * m_spread.transpose();
        block.colwise() += m_constants.segment(first, rows);
        block *= m_Fa;
    }

    // The responsibilities of rows frames from first, from their likelihoods
    // and the previous weights; returns their summed log-evidence.
    double updateResponsibilities(Eigen::Index first, Eigen::Index rows)
    {
        auto logLikelihood = m_logLikelihood.middleRows(first, rows);
        auto gamma = m_gamma.middleRows(first, rows);
        auto maxima = m_maxima.segment(first, rows);
        auto sums = m_sums.segment(first, rows);
        logLikelihood.rowwise() += m_logPi;
        // Log-sum-exp: taking out the row's maximum keeps exp from underflowing to zero
        // everywhere. For -1000 and -1001 the shifted sum is 1 + e^-1 = 1.368, and the evidence is
        // -1000 + log 1.368, about -999.687.
        maxima.noalias() = logLikelihood.rowwise().maxCoeff();
        logLikelihood.colwise() -= maxima;
        gamma.array() = logLikelihood.array().exp();
        sums.noalias() = gamma.rowwise().sum();
        const double uniform = 1.0 / static_cast<double>(m_gamma.cols());
        double evidence = 0.0;
        for (Eigen::Index frame = 0; frame < rows; ++frame) {
            // With finite likelihoods the sum is at least 1, since the largest term is e^0. The
            // other branch is for rows where NaN or infinity got in.
            if (isPositiveFinite(sums[frame])) {
                gamma.row(frame) /= sums[frame];
                evidence += maxima[frame] + std::log(sums[frame]);
            } else {
                gamma.row(frame).setConstant(uniform);
                evidence += maxima[frame];
            }
        }
        return evidence;
    }

    void updateWeights()
    {
        // The counts serve twice: for the weights here and for the precisions in the next
        // updateSpeakers. Counts of 30 and 10 give weights of 0.75 and 0.25.
        m_counts.noalias() = m_gamma.colwise().sum();
        const double total = m_counts.sum();
        if (isPositiveFinite(total))
            m_pi = m_counts / total;
        else
            m_pi.setConstant(1.0 / static_cast<double>(m_pi.size()));
    }

    Matrix m_rho; // T × D
    Vector m_constants; // T: G
    RowVector m_phi; // D: φ′
    Matrix m_gamma; // T × K
    double m_Fa;
    double m_Fb;
    RowVector m_pi; // K
    RowVector m_counts; // K: Σ_t γ
    Matrix m_weighted; // K × D: γᵀρ of the responsibilities in hand
    Matrix m_nextWeighted; // K × D: the same, gathered during a pass
    Matrix m_inverseL; // K × D
    Matrix m_alpha; // K × D
    Vector m_spread; // K: s
    // Holds the log-likelihoods only between the two update steps of a block:
    // updateResponsibilities adds the log weights and subtracts the row maxima in place.
    Matrix m_logLikelihood; // T × K
    RowVector m_logPi; // K
    Vector m_maxima; // T: the largest log-likelihood of each frame
    Vector m_sums; // T: the sum of each frame's exponentials
};

// Copies the storage as it lies, which is row by row because Matrix is row-major.
std::vector<double> flatten(const Matrix& matrix)
{
    return { matrix.data(), matrix.data() + matrix.size() };
}

VBxOutput emptyOutput()
{
    return {};
}

} // namespace

// Runs at most maxIterations steps. With a limit of zero or less none runs, and the result is the
// normalised warm start with uniform weights and no ELBOs.
VBxClustering::Inference VBxClustering::runVBx(std::span<const double> features, std::int64_t frameCount,
    std::int64_t dimension, std::span<const double> phi, std::span<const double> initialGamma,
    std::int64_t speakerCount, int maxIterations, double epsilon, double Fa, double Fb, double initSmoothing)
{
    // The ranges come first because the length check multiplies these sizes: two factors below
    // 2^31 cannot overflow 64 bits.
    checkRange(frameCount, "VBx frame count exceeds supported range");
    checkRange(speakerCount, "VBx speaker count exceeds supported range");
    checkRange(dimension, "VBx feature dimension exceeds supported range");
    if (static_cast<std::int64_t>(features.size()) != frameCount * dimension
        || static_cast<std::int64_t>(phi.size()) != dimension
        || static_cast<std::int64_t>(initialGamma.size()) != frameCount * speakerCount || speakerCount < 1)
        throw OfflineDiarizationError::processingFailed(
            "VBx arrays do not match their frame, speaker and feature counts");

    const Eigen::Map<const Matrix> X(features.data(), frameCount, dimension);
    Matrix gamma = Eigen::Map<const Matrix>(initialGamma.data(), frameCount, speakerCount);
    // A negative smoothing skips the softmax. The normalisation below then does the work alone,
    // and an all-zero row becomes uniform there.
    if (initSmoothing >= 0.0)
        smoothRows(gamma, initSmoothing);
    normaliseRows(gamma);

    // The comparison is written so that NaN fails it too and takes the floor, as zero and negative
    // values do.
    RowVector phiFloor(dimension);
    for (Eigen::Index index = 0; index < dimension; ++index)
        phiFloor[index]
            = phi[static_cast<std::size_t>(index)] > smallestPhi ? phi[static_cast<std::size_t>(index)] : smallestPhi;
    // Scaling by √φ here lets the iterations get by with plain matrix products. The constants
    // below use the unscaled features: they are each frame's log density under a standard normal.
    Matrix rho = X.array().rowwise() * phiFloor.array().sqrt();
    Vector constants = -0.5 * (X.rowwise().squaredNorm().array() + static_cast<double>(dimension) * logTwoPi);

    VBxIterations iterations(std::move(rho), std::move(constants), phiFloor, std::move(gamma), Fa, Fb);
    Inference result;
    // The clamp matters because a negative limit cast to an unsigned size would ask for an
    // enormous reservation.
    result.elbos.reserve(static_cast<std::size_t>(std::max(maxIterations, 0)));
    for (int iteration = 0; iteration < maxIterations; ++iteration) {
        result.elbos.push_back(iterations.step());
        // Convergence needs two values, so at least two steps run when the limit allows. The
        // difference is absolute, so a small drop ends the loop just as a small rise does.
        if (iteration >= 1
            && std::abs(result.elbos[result.elbos.size() - 1] - result.elbos[result.elbos.size() - 2]) < epsilon)
            break;
    }
    result.gamma = flatten(iterations.gamma());
    result.pi.assign(iterations.pi().data(), iterations.pi().data() + iterations.pi().size());
    return result;
}

VBxOutput VBxClustering::refine(
    const std::vector<std::vector<double>>& rhoFeatures, const std::vector<int>& initialClusters) const
{
    if (rhoFeatures.empty())
        return emptyOutput();
    const auto dimension = rhoFeatures.front().size();
    if (dimension == 0) {
        m_logger.error("VBx received empty feature vectors");
        return emptyOutput();
    }
    // Everything below depends on this check: the flat feature array needs rows of equal length,
    // and the warm start has one row per frame to write labels into.
    checkShape(rhoFeatures, initialClusters);
    const auto phi = phiFor(dimension);
    const int speakers = speakerCount(initialClusters);
    const auto frames = rhoFeatures.size();
    const auto labels = denseLabels(initialClusters);
    std::vector<double> features;
    features.reserve(frames * dimension);
    for (const auto& row : rhoFeatures)
        features.insert(features.end(), row.begin(), row.end());
    const auto start = warmStart(labels, frames, speakers);

    Inference inference;
    // A failed inference does not fail the call: the result is then the unsmoothed warm start with
    // equal weights and no ELBOs, so the hard labels repeat the initial clustering for labelled
    // rows.
    try {
        inference = runVBx(features, static_cast<std::int64_t>(frames), static_cast<std::int64_t>(dimension), phi,
            start, speakers, m_config.vbx.maxIterations, m_config.vbx.convergenceTolerance,
            m_config.clustering.warmStartFa, m_config.clustering.warmStartFb, warmStartSmoothing);
    } catch (const OfflineDiarizationError& error) {
        m_logger.error(fmt::format("VBx failed to prepare BLAS arguments: {}", error.what()));
        inference = { start, std::vector<double>(static_cast<std::size_t>(speakers), 1.0 / speakers), {} };
    }
    auto output = makeOutput(std::move(inference), frames, speakers);
    // Dereferencing the iterators needs a non-empty π, which holds because speakerCount returns at
    // least 1.
    const auto [minimum, maximum] = std::minmax_element(output.pi.begin(), output.pi.end());
    m_logger.debug(
        fmt::format("VBx mixture weights – min: {}, max: {}, count: {}", *minimum, *maximum, output.pi.size()));
    return output;
}

int VBxClustering::speakerCount(const std::vector<int>& initialClusters) const
{
    std::map<int, int> histogram;
    for (const int label : initialClusters)
        ++histogram[label];
    // Without labels there is still one speaker, which keeps the divisions by the speaker count
    // defined.
    const auto speakers = std::max<std::size_t>(histogram.size(), 1);
    std::vector<std::string> entries;
    entries.reserve(histogram.size());
    for (const auto& [label, count] : histogram)
        entries.push_back(fmt::format("{}: {}", label, count));
    m_logger.debug(fmt::format("VBx warm start clusters: {} histogram: [{}]", speakers, fmt::join(entries, ", ")));
    return static_cast<int>(speakers);
}

std::vector<int> VBxClustering::denseLabels(const std::vector<int>& initialClusters)
{
    // Agglomerative labels need not run 0, 1, 2...: {0, 2, 5} or labels from 1
    // are three and two speakers, and clamping them into 0..K-1 would merge two.
    // Ascending order keeps labels that already run densely as they are.
    std::map<int, int> speakerOf;
    // A repeated label is inserted once. The 0 is a placeholder until the distinct labels are
    // known and can be numbered in order.
    for (const int label : initialClusters)
        speakerOf.emplace(label, 0);
    int next = 0;
    // The map iterates in ascending key order, so {5, 0, 2, 5} numbers 0, 2 and 5 as 0, 1 and 2
    // and the result is {2, 0, 1, 2}.
    for (auto& [label, speaker] : speakerOf)
        speaker = next++;
    std::vector<int> dense;
    dense.reserve(initialClusters.size());
    for (const int label : initialClusters)
        dense.push_back(speakerOf.at(label));
    return dense;
}

std::vector<double> VBxClustering::warmStart(const std::vector<int>& labels, std::size_t frames, int speakers)
{
    // Frames without a label start all zero, and no labels at all uniform.
    const auto columns = static_cast<std::size_t>(speakers);
    std::vector<double> gamma(frames * columns, labels.empty() ? 1.0 / speakers : 0.0);
    // Labels must lie in 0 to speakers-1, as denseLabels provides, or the write would land in
    // another row. Frame 2 with label 1 of 3 speakers sets element 7.
    for (std::size_t frame = 0; frame < labels.size(); ++frame)
        gamma[frame * columns + static_cast<std::size_t>(labels[frame])] = 1.0;
    return gamma;
}

VBxOutput VBxClustering::makeOutput(Inference inference, std::size_t frames, int speakers)
{
    const auto columns = static_cast<std::ptrdiff_t>(speakers);
    VBxOutput output;
    output.numClusters = speakers;
    output.pi = std::move(inference.pi);
    output.elbos = std::move(inference.elbos);
    // The hard labels are nested one level deeper than needed here: a single list holds all the
    // frames.
    output.hardClusters.emplace_back();
    output.gamma.reserve(frames);
    output.hardClusters.front().reserve(frames);
    for (std::size_t frame = 0; frame < frames; ++frame) {
        // Row frame of the flat array begins at frame × speakers, so the copy below takes exactly
        // one value per speaker.
        const auto first = inference.gamma.begin() + static_cast<std::ptrdiff_t>(frame) * columns;
        const auto& row = output.gamma.emplace_back(first, first + columns);
        // max_element keeps the first of equal values: ties go to the lower index.
        output.hardClusters.front().push_back(static_cast<int>(std::max_element(row.begin(), row.end()) - row.begin()));
    }
    return output;
}

std::vector<double> VBxClustering::phiFor(std::size_t dimension) const
{
    const auto& psi = m_pldaTransform.psi();
    // The transform's variances are usable only if there is one per feature. Otherwise each
    // dimension gets weight 1, so the inference can still run.
    if (psi.size() == dimension)
        return psi;
    m_logger.warning(fmt::format(
        "PLDA psi dimension ({}) mismatches rho dimension ({}); falling back to identity", psi.size(), dimension));
    return std::vector<double>(dimension, 1.0);
}

void VBxClustering::checkShape(
    const std::vector<std::vector<double>>& rhoFeatures, const std::vector<int>& initialClusters) const
{
    const auto dimension = rhoFeatures.front().size();
    // Starts at 1 because the first row defines the expected length. The caller has already ruled
    // out empty input, which front() requires.
    for (std::size_t frame = 1; frame < rhoFeatures.size(); ++frame)
        if (rhoFeatures[frame].size() != dimension)
            throw OfflineDiarizationError::processingFailed(fmt::format(
                "VBx frame {} has {} values; the first has {}", frame, rhoFeatures[frame].size(), dimension));
    // Fewer labels than rows are allowed and leave the remaining frames unlabelled; more would
    // make warmStart write past its matrix.
    if (initialClusters.size() > rhoFeatures.size())
        throw OfflineDiarizationError::processingFailed(
            fmt::format("VBx received {} labels for {} frames", initialClusters.size(), rhoFeatures.size()));
}

} // namespace orvanta
