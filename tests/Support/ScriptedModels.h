// The recognition model files as the model loader finds them: present or
// not, a download that succeeds or fails, and, when asked, a download that
// waits for the test to let it go. Counts the downloads.
#pragma once

#include "TessivarCore/Dictation/RecognitionModelLoader.h"

#include <atomic>
#include <semaphore>
#include <stdexcept>

namespace testing_support {

struct ScriptedModels {
    std::atomic<bool> filesPresent = false;
    std::atomic<bool> downloadFails = false;
    std::atomic<bool> holdDownloads = false;
    std::atomic<int> downloads = 0;
    std::counting_semaphore<8> releasedDownloads { 0 };

    tessivar::RecognitionModelLoader::Operations operations()
    {
        tessivar::RecognitionModelLoader::Operations operations;
        operations.modelsExist = [this] { return filesPresent.load(); };
        operations.loadLocal = [this](std::stop_token) {
            if (!filesPresent)
                throw std::runtime_error("no models on disk");
            return orvanta::AsrModels {};
        };
        operations.downloadAndLoad = [this](std::stop_token) {
            ++downloads;
            if (holdDownloads)
                releasedDownloads.acquire();
            if (downloadFails)
                throw std::runtime_error("the hub is unreachable");
            filesPresent = true;
            return orvanta::AsrModels {};
        };
        operations.bytesOnDisk = [] { return std::uint64_t { 0 }; };
        operations.makeRecognizer = [](orvanta::AsrModels) { return std::make_shared<orvanta::AsrManager>(); };
        return operations;
    }
};

} // namespace testing_support
