// User defaults in memory that remember every write, for tests of what the
// application stores and when.
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "Platform/Desktop/UserDefaults.h"

namespace testing_support {

class FakeUserDefaults final : public platform::UserDefaults {
public:
    std::optional<platform::DefaultsValue> value(std::string_view key) const override
    {
        if (auto found = values.find(std::string(key)); found != values.end())
            return found->second;
        return std::nullopt;
    }
    void setValue(std::string_view key, platform::DefaultsValue value) override
    {
        writes.emplace_back(key);
        values.insert_or_assign(std::string(key), std::move(value));
    }
    void removeValue(std::string_view key) override
    {
        writes.emplace_back(key);
        values.erase(std::string(key));
    }
    void setProblemObserver(ProblemObserver) override { }

    size_t writeCount(std::string_view key) const
    {
        return static_cast<size_t>(std::count(writes.begin(), writes.end(), key));
    }

    std::map<std::string, platform::DefaultsValue> values;
    std::vector<std::string> writes; // keys in the order written or removed
};

} // namespace testing_support
