#include "TessivarUI/Popover/MenuBarView.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "TessivarCore/Shell/MenuBarHelper.h"

namespace tessivar {

MenuBarView::MenuBarView(AppState& appState, EngineCoordinatorViewModel& engineCoordinator,
    PermissionManager& permissionManager, QWidget* parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_engine(engineCoordinator)
    , m_permissions(permissionManager)
    , m_status(new QLabel)
    , m_record(new QPushButton)
    , m_recent(new QListWidget)
{
    setFixedSize(340, 400);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel("Tessivar");
    title->setStyleSheet("font-size: 18px; font-weight: 600;");
    layout->addWidget(title);
    layout->addWidget(m_status);
    layout->addWidget(m_record);
    layout->addWidget(m_recent, 1);
    auto* footer = new QHBoxLayout;
    auto* settings = new QPushButton("Settings");
    auto* quit = new QPushButton("Quit");
    footer->addWidget(settings);
    footer->addStretch();
    footer->addWidget(quit);
    layout->addLayout(footer);

    connect(m_record, &QPushButton::clicked, this, [this] { toggleRecording(); });
    connect(settings, &QPushButton::clicked, this, [] { MenuBarHelper::openSettings(); });
    connect(quit, &QPushButton::clicked, this,
        [] { QTimer::singleShot(100, QCoreApplication::instance(), [] { QCoreApplication::quit(); }); });
    connect(m_recent, &QListWidget::itemClicked, this,
        [](QListWidgetItem* item) { QGuiApplication::clipboard()->setText(item->text()); });
    m_subscriptions.push_back(
        m_appState.subscribeToChanges([this] { QTimer::singleShot(0, this, [this] { refresh(); }); }));
    m_subscriptions.push_back(
        m_engine.isRecording.observe([this](bool) { QTimer::singleShot(0, this, [this] { refresh(); }); }));
    m_subscriptions.push_back(
        m_engine.isModelsReady.observe([this](bool) { QTimer::singleShot(0, this, [this] { refresh(); }); }));
    refresh();
}

void MenuBarView::refresh()
{
    const bool recording = m_engine.isRecording.get();
    if (recording)
        m_status->setText("Transcribing...");
    else if (m_engine.isModelsReady.get() || !m_permissions.criticalPermissionsGranted())
        m_status->setText("Ready to transcribe");
    else
        m_status->setText("Loading models...");
    m_record->setText(recording ? "Stop Recording" : "Start Recording");
    m_recent->clear();
    const auto& items = m_appState.recentTranscripts.get();
    for (size_t index = 0; index < items.size() && index < 10; ++index)
        m_recent->addItem(QString::fromStdString(items[index].text));
}

QCoro::Task<void> MenuBarView::toggleRecording()
{
    if (m_engine.isRecording.get()) {
        auto stopping = m_engine.stopRecording();
        co_await stopping;
        co_return;
    }
    if (!m_permissions.criticalPermissionsGranted()) {
        MenuBarHelper::openOnboarding();
        co_return;
    }
    try {
        auto starting = m_engine.startRecording();
        co_await starting;
    } catch (const std::exception&) {
    }
}

} // namespace tessivar
