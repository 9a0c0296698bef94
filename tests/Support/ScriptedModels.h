// The recognition model files as the model loader finds them: present or
// not, a download that succeeds or fails (with the error it is given), a
// folder that holds the models or not, and, when asked, a download that waits
// (or copies) for the test to let it go. Counts the downloads and the copies.
#pragma once

#include "Platform/Base/FileError.h"
#include "TessivarCore/Dictation/RecognitionModelLoader.h"

#include <atomic>
#include <exception>
#include <semaphore>
#include <stdexcept>

namespace testing_support {

struct ScriptedModels {
    std::atomic<bool> filesPresent = false;
    std::atomic<bool> downloadFails = false;
    std::atomic<bool> holdDownloads = false;
    std::atomic<int> downloads = 0;
    std::counting_semaphore<8> releasedDownloads { 0 };
    std::exception_ptr downloadError = std::make_exception_ptr(std::runtime_error("the hub is unreachable"));
    std::atomic<bool> folderHoldsModels = false;
    std::atomic<int> folderCopies = 0;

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
                std::rethrow_exception(downloadError);
            filesPresent = true;
            return orvanta::AsrModels {};
        };
        operations.installFromFolder = [this](std::filesystem::path folder, std::stop_token) {
            ++folderCopies;
            if (holdDownloads)
                releasedDownloads.acquire();
            if (!folderHoldsModels)
                throw platform::FileError(platform::FileError::Kind::noSuchFile, folder / "encoder.int8.onnx",
                    "The folder " + folder.string() + " holds no encoder.int8.onnx");
            filesPresent = true;
            return orvanta::AsrModels {};
        };
        operations.bytesOnDisk = [] { return std::uint64_t { 0 }; };
        operations.makeRecognizer = [](orvanta::AsrModels) { return std::make_shared<orvanta::AsrManager>(); };
        return operations;
    }
};

} // namespace testing_support
