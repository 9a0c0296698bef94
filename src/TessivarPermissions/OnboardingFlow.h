// The first run's page flow without its widgets: six pages in a fixed order,
// the Previous and Next buttons, the skip from the accessibility page, and
// the speech-model download that runs in the background meanwhile. The
// download's end moves the flow on only when the user waits on its page;
// the completion page is reachable only once the models are ready.
#pragma once

#include <optional>
#include <string>

namespace tessivar {

enum class OnboardingPage { welcome, microphone, accessibility, notifications, modelDownload, completion };

class OnboardingFlow {
public:
    static constexpr int pageCount = 6;
    static constexpr int lastStep = pageCount - 1;

    int currentStep() const { return m_step; }
    OnboardingPage currentPage() const { return static_cast<OnboardingPage>(m_step); }

    bool isPreviousEnabled() const { return m_step != 0; }
    bool isNextShown() const { return m_step < lastStep; }
    bool isNextEnabled() const;
    void previous();
    // Passes the download page by once the models are ready.
    void next();
    // "Skip for now" on the accessibility page.
    void skipAccessibility();
    // Straight to the speech-model page, as the popover's model card asks.
    void showModelPage();

    // The download, as the flow sees it.
    bool isDownloadingModel() const { return m_downloading; }
    bool isModelDownloadComplete() const { return m_complete; }
    const std::optional<std::string>& downloadError() const { return m_downloadError; }
    // The models were there and loaded when the window opened.
    void modelsAlreadyReady();
    void downloadStarted();
    // error: the engine's error after the download, none on success.
    void downloadFinished(const std::optional<std::string>& error);

    // The notification page's last answer; it decides the model-ready notification.
    bool notificationPermissionGranted = false;

    // Whether closing the window loses nothing the application needs.
    bool canDismiss(bool criticalPermissionsGranted) const { return criticalPermissionsGranted && m_complete; }

private:
    void showPage(OnboardingPage page) { m_step = static_cast<int>(page); }

    int m_step = 0;
    bool m_downloading = false;
    bool m_complete = false;
    std::optional<std::string> m_downloadError;
};

} // namespace tessivar
