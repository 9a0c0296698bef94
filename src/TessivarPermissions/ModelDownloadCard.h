// The speech-model page: the background download (or the copy from a folder)
// running, failed, ready, or not started. A failure is told in words, what
// failed and what to try, with the technical detail under it and a button
// that copies it; "Retry" starts a new download and "Use a model folder…"
// takes the model from a folder that already holds it. It shows what the
// flow tells it and starts nothing itself.
#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <string>

#ifndef Q_MOC_RUN
#include "TessivarCore/Dictation/ModelSetupFailure.h"
#endif
#include "TessivarPermissions/ModelDownloadState.h"

namespace tessivar {

class PrimaryButton;
class SecondaryButton;
class SymbolLabel;
class TextLabel;
class WrappedText;

class ModelDownloadCard : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> retry;
        std::function<void()> chooseFolder;
        std::function<void(const std::string& detail)> copyDetail;
    };

    // What the page shows.
    struct Shown {
        bool isDownloading = false;
        bool copiesFolder = false; // the running set-up copies from a folder
        std::optional<std::string> error; // the detail, when the set-up failed
        std::optional<ModelSetupFailure> failure; // its words; without them the page says what any failure says
        bool complete = false;
    };

    explicit ModelDownloadCard(Actions actions, QWidget* parent = nullptr);

    void showState(const Shown& shown);
    ModelDownloadState state() const { return m_state; }
    QString titleText() const;
    // What failed and what to try; empty unless failed.
    QString headlineText() const;
    QString adviceText() const;
    // The detail of a failure, as the engine gave it.
    QString errorText() const;
    PrimaryButton* retryButton() const { return m_retry; }
    SecondaryButton* folderButton() const { return m_folder; }
    SecondaryButton* copyButton() const { return m_copy; }

private:
    QWidget* buildProgressBlock();
    QWidget* buildErrorBlock();
    QWidget* buildErrorActions();
    void showProgress(bool copiesFolder);
    void showFailure(const Shown& shown);

    Actions m_actions;
    ModelDownloadState m_state = ModelDownloadState::idle;
    std::string m_detail;
    // Set by the blocks as they are built, below.
    TextLabel* m_progressTitle = nullptr;
    TextLabel* m_progressSize = nullptr;
    TextLabel* m_headline = nullptr;
    TextLabel* m_advice = nullptr;
    WrappedText* m_error = nullptr;
    SecondaryButton* m_copy = nullptr;
    PrimaryButton* m_retry = nullptr;
    SecondaryButton* m_folder = nullptr;
    QWidget* m_progress;
    SymbolLabel* m_symbol;
    TextLabel* m_title;
    TextLabel* m_explanation;
    QWidget* m_errorBlock;
};

} // namespace tessivar
