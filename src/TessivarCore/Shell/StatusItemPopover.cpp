/*
 * Ties a tray icon to a popover window, or opens the popover as an ordinary window where there is
 * no tray. The constructor settles which it is, and a null m_statusItem stands for the second case
 * from then on. A click runs toggle(), and show() goes through showAttempt(), which may put itself
 * off on the clock.
 */
#include "TessivarCore/Shell/StatusItemPopover.h"

#include "TessivarCore/CoreLog.h"

namespace tessivar {
namespace {

const platform::Logger logger = coreLogger("StatusItemPopover", "[StatusItemPopover] ");

} // namespace

StatusItemPopover::StatusItemPopover(QWidget* content, Options options)
    : m_clock(options.clock)
    , m_icon(std::move(options.icon))
    , m_title(std::move(options.title))
{
    if (options.useTray && platform::StatusItem::isTrayAvailable()) {
        m_statusItem = std::make_unique<platform::StatusItem>();
        showRecording(false);
        QObject::connect(m_statusItem.get(), &platform::StatusItem::clicked, m_statusItem.get(), [this] { toggle(); });
        m_statusItem->show();
    } else {
        logger.info("No tray on this desktop: the popover opens as a window");
    }
    const auto style
        = m_statusItem ? platform::PopoverWindow::Style::besideTray : platform::PopoverWindow::Style::ordinaryWindow;
    m_popover = std::make_unique<platform::PopoverWindow>(content, style, m_title);
}

// Members go in reverse order of declaration, so the retry timer is dropped before the popover and
// status item its callback uses.
StatusItemPopover::~StatusItemPopover() = default;

void StatusItemPopover::toggle()
{
    if (isShown())
        close();
    else
        show();
}

void StatusItemPopover::show()
{
    showAttempt(0);
}

void StatusItemPopover::showAttempt(int attempt)
{
    const QRect anchor = m_statusItem ? m_statusItem->geometry() : QRect();
    // Attempts 0 to 39 each wait 50 ms when the icon has no place yet; attempt 40, about 2 seconds
    // after the first, shows the popover with an empty anchor.
    if (m_statusItem && anchor.isEmpty() && attempt < retryLimit) {
        m_retry
            = m_clock.startTimer(retryInterval, TimerRepetition::once, [this, attempt] { showAttempt(attempt + 1); });
        return;
    }
    m_popover->show(anchor);
    logger.info("Popover shown");
}

void StatusItemPopover::close()
{
    // Drops a waiting attempt, which would otherwise open the popover after it was closed.
    m_retry.reset();
    m_popover->close();
}

void StatusItemPopover::showRecording(bool isRecording)
{
    if (m_statusItem)
        m_statusItem->setIcon(m_icon(isRecording), m_title);
}

void StatusItemPopover::removeStatusItem()
{
    if (m_statusItem)
        m_statusItem->remove();
}

} // namespace tessivar
