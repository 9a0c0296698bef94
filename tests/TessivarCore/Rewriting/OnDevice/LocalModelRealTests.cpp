// The on-device rewrite with a real instruction model behind a real model
// server of this machine (scripts/local-model-server), from a persona's
// instruction and a dictated sentence to the text that is delivered.
#include <QCoreApplication>
#include <QCoroTask>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <filesystem>

#include <gtest/gtest.h>

#include "Platform/Base/UnicodeText.h"
#include "Support/DesktopSession.h"
#include "Support/PersonasEngineRig.h"
#include "Support/ScopedEnvironment.h"
#include "TessivarCore/Rewriting/OnDevice/AppleIntelligenceHelper.h"
#include "TessivarCore/Rewriting/OnDevice/LocalLanguageModel.h"

namespace {

constexpr const char* modelName = "HuggingFaceTB/SmolLM2-135M-Instruct";
// The first start downloads the model from the hub.
constexpr std::chrono::minutes serverStartLimit { 10 };

// Skipped when the Python environment of the model server is missing. Otherwise it starts the
// server, points the on-device provider at it through the environment, and sends one sentence
// through the same engine that the other rewriting tests use.
TEST(LocalModelReal, RewritesADictatedSentenceWithAPersonasInstruction)
{
    const std::filesystem::path python = TESSIVAR_LOCAL_MODEL_PYTHON;
    if (!std::filesystem::exists(python))
        GTEST_SKIP() << "no model server environment at " << python
                     << "; make it with scripts/local-model-server --install-only";
    QTemporaryDir folder;
    // The server is started with port 0, so its address is not known beforehand. It writes the
    // address to this file once it is ready.
    const QString readyFile = folder.filePath("ready");
    testing_support::StartedPrograms programs;
    QProcess& server = programs.start(QString::fromStdString(python.string()),
        { TESSIVAR_SOURCE_DIR "/tools/local-model-server/serve.py", "--model", modelName, "--port", "0", "--ready-file",
            readyFile });
    // Also ends when the server exits, so a failed start is reported at once with its error output
    // and does not use up the ten minutes.
    ASSERT_TRUE(testing_support::spinUntil(
        [&] { return QFile(readyFile).size() > 0 || server.state() == QProcess::NotRunning; }, serverStartLimit));
    ASSERT_EQ(server.state(), QProcess::Running) << server.readAllStandardError().toStdString();
    QFile ready(readyFile);
    ASSERT_TRUE(ready.open(QIODevice::ReadOnly));
    const std::string address = ready.readAll().trimmed().toStdString();

    // The model variable is unset so that a value from the caller's environment cannot steer this
    // test to another model.
    testing_support::ScopedEnvironment environment;
    environment.set(tessivar::LocalLanguageModel::urlVariable, address)
        .unset(tessivar::LocalLanguageModel::modelVariable);
    // Checked before the rewrite, because an unreachable server would otherwise show up later as
    // raw text, which is harder to trace.
    ASSERT_EQ(
        QCoro::waitFor(tessivar::AppleIntelligenceHelper::getStatus()), tessivar::AppleIntelligenceStatus::available);

    testing_support::PersonasEngineRig rig;
    rig.state.selectedAIProviderId = "apple-intelligence";
    const auto engine = rig.makeEngine(nullptr, std::make_shared<tessivar::AppleIntelligenceProvider>());

    const std::string dictated = "so um the meeting is tomorrow at ten and we need to bring the slides";
    const std::string delivered = QCoro::waitFor(engine->processTranscription(dictated, tessivar::Persona::cleanup()));
    // A failure notice is posted through the event loop. Without these turns the check for no
    // notices could pass before one had arrived.
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();

    std::cout << "delivered: " << delivered << '\n';
    // The message is evaluated on failure alone, so at(0) is not reached while the list is empty.
    EXPECT_TRUE(rig.posted->posted.empty()) << rig.posted->posted.at(0).body;
    // The engine falls back to the dictated text when a rewrite fails, so equal text would mean
    // that the model's answer was not used.
    EXPECT_NE(delivered, dictated) << "the model's rewrite, not the raw text";
    EXPECT_FALSE(delivered.empty());
    // A model's wording is not fixed, so the test asks for one word that any rewrite about this
    // sentence should keep, in lower case because it may open the sentence.
    EXPECT_NE(platform::lowercased(delivered).find("meeting"), std::string::npos) << "about the dictation";
}

} // namespace
