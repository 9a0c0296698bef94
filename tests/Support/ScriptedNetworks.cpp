/*
 * Builds two fake networks that pass small integers through tensors, so that a test's script
 * decides each joint result. A frame index travels in the first value of an encoder step and a
 * label in the first value of the decoder output; the joint network reads both back and hands them
 * to the script. Each network also logs what it was given in a vector shared with the test.
 */
#include "Support/ScriptedNetworks.h"

namespace testing_support {
namespace {

using platform::ArrayDataType;
using platform::MultiArray;

// Echoes its input label as the first output value and marks each run in the hidden state, keeping
// no state of its own besides the shared log.
class ScriptedDecoder final : public platform::ModelAdapter {
public:
    explicit ScriptedDecoder(std::shared_ptr<std::vector<int>> labels)
        : m_labels(std::move(labels))
    {
        m_description.inputs = { { "targets", ArrayDataType::int32, { 1, 1 } } };
        m_description.outputs = { { "decoder", ArrayDataType::float32, { 1, 640, 1 } } };
    }
    const platform::ModelDescription& description() const override { return m_description; }
    platform::DictionaryFeatureProvider predict(
        const platform::FeatureProvider& input, const platform::PredictionOptions& options, std::stop_token) override
    {
        const int label = static_cast<int>(input.array("targets")->value(0));
        m_labels->push_back(label);
        auto output = MultiArray::zeros(ArrayDataType::float32, { 1, 640, 1 });
        // The other 639 values stay zero; the joint network looks only at this one.
        output.setValue(0, label);
        auto hidden = MultiArray::zeros(ArrayDataType::float32, { 2, 1, 640 });
        auto cell = MultiArray::zeros(ArrayDataType::float32, { 2, 1, 640 });
        // Each hidden value comes back one higher, so the state shows how many runs it has passed
        // through: starting from zeros, three chained runs give 3. A caller that feeds back an old
        // state gets a lower number. The loop reads 2 * 1 * 640 = 1280 values, so h_in must hold
        // at least that many.
        const auto hiddenIn = input.array("h_in")->toFloats();
        for (std::int64_t index = 0; index < hidden.count(); ++index)
            hidden.setValue(index, hiddenIn[static_cast<size_t>(index)] + 1);
        platform::DictionaryFeatureProvider result;
        result.set("decoder", output);
        result.set("h_out", platform::deliverOutput("h_out", hidden, options));
        result.set("c_out", platform::deliverOutput("c_out", cell, options));
        return result;
    }

private:
    std::shared_ptr<std::vector<int>> m_labels;
    platform::ModelDescription m_description;
};

// Recovers the frame and label from its two inputs and answers with the script's decision, spread
// over three one-value outputs.
class ScriptedJoint final : public platform::ModelAdapter {
public:
    ScriptedJoint(JointScript script, std::shared_ptr<std::vector<int>> frames)
        : m_script(std::move(script))
        , m_frames(std::move(frames))
    {
    }
    const platform::ModelDescription& description() const override { return m_description; }
    platform::DictionaryFeatureProvider predict(
        const platform::FeatureProvider& input, const platform::PredictionOptions& options, std::stop_token) override
    {
        const int frame = static_cast<int>(input.array("encoder_step")->value(0));
        const int label = static_cast<int>(input.array("decoder_step")->value(0));
        // Logged before the script runs, so the frame is on record even if the script throws.
        m_frames->push_back(frame);
        const auto decision = m_script(frame, label);
        const auto scalar = [](ArrayDataType type, double value) {
            auto array = MultiArray::zeros(type, { 1, 1, 1 });
            array.setValue(0, value);
            return array;
        };
        platform::DictionaryFeatureProvider result;
        result.set(
            "token_id", platform::deliverOutput("token_id", scalar(ArrayDataType::int32, decision.token), options));
        result.set("token_prob",
            platform::deliverOutput("token_prob", scalar(ArrayDataType::float32, decision.probability), options));
        // The index goes out unchanged; turning it into a number of frames is left to the reader
        // of this output.
        result.set("duration",
            platform::deliverOutput("duration", scalar(ArrayDataType::int32, decision.durationIndex), options));
        return result;
    }

private:
    JointScript m_script;
    std::shared_ptr<std::vector<int>> m_frames;
    platform::ModelDescription m_description;
};

} // namespace

MultiArray indexedEncoderOutput(int frames)
{
    auto output = MultiArray::zeros(ArrayDataType::float32, { 1, 1024, frames });
    // Frames are the last dimension, so the first value of every frame lies in the first run of
    // the buffer: with 3 frames, elements 0, 1 and 2 receive 0, 1 and 2, and the remaining 1023
    // rows stay zero.
    for (int frame = 0; frame < frames; ++frame)
        output.pointer<float>()[frame] = static_cast<float>(frame);
    return output;
}

ScriptedNetworks ScriptedNetworks::make(JointScript script)
{
    ScriptedNetworks networks;
    // Both logs must exist before the adapters are built, because each adapter keeps its own
    // shared pointer to one. The test and the network then see the same vector, which lives as
    // long as either holds it.
    networks.decoderLabels = std::make_shared<std::vector<int>>();
    networks.jointFrames = std::make_shared<std::vector<int>>();
    networks.decoder = std::make_shared<platform::CompiledModel>(
        "Decoder.mlmodelc", platform::ModelConfiguration {}, std::make_unique<ScriptedDecoder>(networks.decoderLabels));
    networks.joint = std::make_shared<platform::CompiledModel>("JointDecision.mlmodelc",
        platform::ModelConfiguration {}, std::make_unique<ScriptedJoint>(std::move(script), networks.jointFrames));
    return networks;
}

} // namespace testing_support
