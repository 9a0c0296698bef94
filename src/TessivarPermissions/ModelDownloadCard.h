// The speech-model page: the background download running, failed with the
// engine's error and a "Retry" that starts a new download, ready, or not
// started. It shows what the flow tells it; it starts nothing itself.
#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <string>

#include "TessivarPermissions/ModelDownloadState.h"

class QStackedWidget;

namespace tessivar {

class PrimaryButton;
class SymbolLabel;
class TextLabel;

class ModelDownloadCard : public QWidget {
    Q_OBJECT
public:
    explicit ModelDownloadCard(std::function<void()> onRetry, QWidget* parent = nullptr);

    void showState(bool isDownloading, const std::optional<std::string>& error, bool complete);
    ModelDownloadState state() const { return m_state; }
    QString titleText() const;
    QString errorText() const;
    PrimaryButton* retryButton() const { return m_retry; }

private:
    QWidget* buildProgressBlock();
    QWidget* buildErrorBlock();

    std::function<void()> m_onRetry;
    ModelDownloadState m_state = ModelDownloadState::idle;
    // Set by the error block as it is built, below.
    TextLabel* m_error = nullptr;
    PrimaryButton* m_retry = nullptr;
    QWidget* m_progress;
    SymbolLabel* m_symbol;
    TextLabel* m_title;
    TextLabel* m_explanation;
    QWidget* m_errorBlock;
};

} // namespace tessivar
