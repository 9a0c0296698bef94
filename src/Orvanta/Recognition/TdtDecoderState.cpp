/*
 * Allocates, copies, updates and clears the arrays that carry the prediction network's memory from
 * one window to the next. New and copied states get arrays of their own, because decoding writes
 * into them in place.
 */
#include "Orvanta/Recognition/TdtDecoderState.h"

#include <cstdio>
#include <exception>

#include "Orvanta/Foundation/ANEOptimizer.h"
#include "Orvanta/Recognition/ArrayOperations.h"

namespace orvanta {
namespace {

const platform::MultiArray::Shape stateShape { 2, 1, 640 };

platform::MultiArray zeroedStateArray()
{
    auto array = ANEOptimizer::createANEAlignedArray(stateShape, platform::ArrayDataType::float32);
    resetData(array, 0);
    return array;
}

platform::MultiArray copyOf(const platform::MultiArray& source)
{
    auto array = ANEOptimizer::createANEAlignedArray(source.shape(), source.dataType());
    copyData(array, source);
    return array;
}

} // namespace

TdtDecoderState::TdtDecoderState()
    : hiddenState(zeroedStateArray())
    , cellState(zeroedStateArray())
{
}

TdtDecoderState::TdtDecoderState(const TdtDecoderState& other)
    : hiddenState(copyOf(other.hiddenState))
    , cellState(copyOf(other.cellState))
    , lastToken(other.lastToken)
    , timeJump(other.timeJump)
{
    if (other.predictorOutput)
        predictorOutput = copyOf(*other.predictorOutput);
}

TdtDecoderState& TdtDecoderState::operator=(const TdtDecoderState& other)
{
    // The copy is complete before it is moved in, so a failed allocation leaves this state as it
    // was.
    if (this != &other)
        *this = TdtDecoderState(other);
    return *this;
}

TdtDecoderState TdtDecoderState::makeOrStop()
{
    try {
        return TdtDecoderState();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Failed to allocate decoder state: %s\n", error.what());
        std::abort();
    }
}

void TdtDecoderState::update(const platform::FeatureProvider& prediction)
{
    // An output that the prediction lacks leaves the present array in place.
    if (auto hidden = prediction.array("h_out"))
        hiddenState = *hidden;
    if (auto cell = prediction.array("c_out"))
        cellState = *cell;
}

void TdtDecoderState::reset()
{
    resetData(hiddenState, 0);
    resetData(cellState, 0);
    // With both the token and the output gone, the next decode call takes the state for a new
    // stream and primes the network with a blank.
    lastToken.reset();
    predictorOutput.reset();
    timeJump.reset();
}

} // namespace orvanta
