// A popover controller that only writes down what the views asked of the shell.
#pragma once

#include "TessivarCore/Shell/MenuBarPopoverController.h"

#include <algorithm>
#include <string>
#include <vector>

namespace testing_support {

class RecordingPopoverController final : public tessivar::MenuBarPopoverController {
public:
    std::vector<std::string> calls;

    void showPopover() override { calls.push_back("showPopover"); }
    void closePopover() override { calls.push_back("closePopover"); }
    void openSettingsWindow() override { calls.push_back("openSettingsWindow"); }
    void openOnboardingWindow() override { calls.push_back("openOnboardingWindow"); }
    void openModelSetup() override { calls.push_back("openModelSetup"); }
    long count(const std::string& call) const { return std::count(calls.begin(), calls.end(), call); }
};

} // namespace testing_support
