/*
 * Moves a single step index through the pages and holds the way past the download page behind a
 * flag, which a successful download, or models that were ready from the start, sets.
 */
#include "TessivarPermissions/OnboardingFlow.h"

namespace tessivar {

bool OnboardingFlow::isNextEnabled() const
{
    return !(currentPage() == OnboardingPage::modelDownload && !m_complete);
}

void OnboardingFlow::previous()
{
    if (isPreviousEnabled())
        --m_step;
}

void OnboardingFlow::next()
{
    if (!isNextShown() || !isNextEnabled())
        return;
    // From step 3 with the models ready the step becomes 5 instead of 4, so the download page is
    // passed over.
    if (currentPage() == OnboardingPage::notifications && m_complete)
        showPage(OnboardingPage::completion);
    else
        ++m_step;
}

void OnboardingFlow::skipAccessibility()
{
    showPage(OnboardingPage::notifications);
}

void OnboardingFlow::showModelPage()
{
    showPage(OnboardingPage::modelDownload);
}

void OnboardingFlow::modelsAlreadyReady()
{
    m_complete = true;
}

void OnboardingFlow::downloadStarted()
{
    m_downloading = true;
    m_downloadError.reset();
}

void OnboardingFlow::downloadFinished(const std::optional<std::string>& error)
{
    m_downloading = false;
    if (error) {
        // Kept until a new download starts: the download page shows it whenever it is reached.
        m_downloadError = error;
        // Withdraws an earlier success, so that the download page holds Next back again.
        m_complete = false;
        return;
    }
    m_complete = true;
    if (currentPage() == OnboardingPage::modelDownload)
        showPage(OnboardingPage::completion);
}

} // namespace tessivar
