// A model whose prediction is a function of the test's, for stages that take
// a model from their caller: it records how many predictions ran and the
// inputs they were given, and answers what the script returns.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Inference/CompiledModel.h"
#include "Platform/Inference/ModelAdapter.h"

namespace testing_support {

using ModelScript = std::function<platform::DictionaryFeatureProvider(const platform::FeatureProvider& input)>;

struct ScriptedModel {
    std::shared_ptr<platform::CompiledModel> model;
    // One copy of the named input per prediction, in order.
    std::shared_ptr<std::vector<platform::MultiArray>> inputs;

    std::size_t predictions() const { return inputs->size(); }

    static ScriptedModel make(std::string inputName, ModelScript script)
    {
        class Adapter final : public platform::ModelAdapter {
        public:
            Adapter(
                std::string inputName, ModelScript script, std::shared_ptr<std::vector<platform::MultiArray>> inputs)
                : m_inputName(std::move(inputName))
                , m_script(std::move(script))
                , m_inputs(std::move(inputs))
            {
            }
            const platform::ModelDescription& description() const override { return m_description; }
            platform::DictionaryFeatureProvider predict(
                const platform::FeatureProvider& input, const platform::PredictionOptions&, std::stop_token) override
            {
                const auto array = input.array(m_inputName);
                auto copy = platform::MultiArray::zeros(array->dataType(), array->shape());
                copy.assign(array->toFloats());
                m_inputs->push_back(copy);
                return m_script(input);
            }

        private:
            std::string m_inputName;
            ModelScript m_script;
            std::shared_ptr<std::vector<platform::MultiArray>> m_inputs;
            platform::ModelDescription m_description;
        };
        ScriptedModel scripted { nullptr, std::make_shared<std::vector<platform::MultiArray>>() };
        scripted.model = std::make_shared<platform::CompiledModel>("Scripted.mlmodelc", platform::ModelConfiguration {},
            std::make_unique<Adapter>(std::move(inputName), std::move(script), scripted.inputs));
        return scripted;
    }
};

} // namespace testing_support
