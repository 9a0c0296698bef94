#include "TessivarPermissions/OnboardingView.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tessivar {
namespace {

enum Page { welcome, model, completion };

QWidget* page(const QString& title, QWidget* extra = nullptr, QWidget* second = nullptr)
{
    auto* widget = new QWidget;
    auto* layout = new QVBoxLayout(widget);
    auto* heading = new QLabel(title);
    heading->setStyleSheet("font-size: 26px; font-weight: 600;");
    heading->setAlignment(Qt::AlignCenter);
    layout->addStretch();
    layout->addWidget(heading);
    if (extra)
        layout->addWidget(extra, 0, Qt::AlignCenter);
    if (second)
        layout->addWidget(second, 0, Qt::AlignCenter);
    layout->addStretch();
    return widget;
}

} // namespace

OnboardingView::OnboardingView(PermissionManager& permissionManager, EngineCoordinatorViewModel& engineCoordinator,
    AppState& appState, std::function<void()> onComplete, QWidget* parent)
    : QWidget(parent)
    , m_permissions(permissionManager)
    , m_engine(engineCoordinator)
    , m_appState(appState)
    , m_onComplete(std::move(onComplete))
    , m_pages(new QStackedWidget)
    , m_downloadState(new QLabel("Downloading speech recognition model"))
    , m_retry(new QPushButton("Retry"))
    , m_next(new QPushButton("Next"))
{
    setFixedSize(600, 500);
    auto* finish = new QPushButton("Open Tessivar");
    m_pages->addWidget(page("Welcome to Tessivar"));
    m_pages->addWidget(page("Download model", m_downloadState, m_retry));
    m_pages->addWidget(page("All set!", finish));
    m_downloadState->setWordWrap(true);
    m_retry->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addWidget(m_next, 0, Qt::AlignRight);

    connect(m_next, &QPushButton::clicked, this, [this] { showPage(m_pages->currentIndex() + 1); });
    connect(m_retry, &QPushButton::clicked, this, [this] { download(); });
    connect(finish, &QPushButton::clicked, this, [this] {
        if (m_onComplete)
            m_onComplete();
        m_appState.hasCompletedOnboarding = true;
    });
    download();
    showPage(welcome);
}

void OnboardingView::showPage(int index)
{
    m_pages->setCurrentIndex(index);
    m_next->setVisible(index < completion);
    m_next->setEnabled(index != model || m_downloaded);
}

QCoro::Task<void> OnboardingView::download()
{
    if (m_downloading)
        co_return;
    if (m_engine.isModelDownloaded() && m_engine.isModelsReady.get()) {
        m_downloaded = true;
        co_return;
    }
    m_downloading = true;
    m_retry->hide();
    m_downloadState->setText("Downloading speech recognition model");
    auto loading = m_engine.preInitializeAllModels();
    co_await loading;
    m_downloading = false;
    if (const auto& error = m_engine.engineError.get()) {
        m_downloadState->setText(QString::fromStdString("Download failed\n" + *error));
        m_retry->show();
        co_return;
    }
    m_downloaded = true;
    m_downloadState->setText("Ready!");
    if (m_pages->currentIndex() == model)
        showPage(completion);
    else
        showPage(m_pages->currentIndex());
}

} // namespace tessivar
