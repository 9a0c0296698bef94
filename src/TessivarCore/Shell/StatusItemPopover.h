// The application's place on the desktop: the status item in the tray and the
// popover window that a click on it opens and closes, or, where there is no
// tray, the popover alone as an ordinary window. The item's icon follows the
// recording. The tray places a new icon a moment after it is shown, so a
// popover asked for before then waits a while for the icon's place. Main
// thread only.
#pragma once

#include <QIcon>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>

#include "Platform/Desktop/PopoverWindow.h"
#include "Platform/Desktop/StatusItem.h"
#include "TessivarCore/Services/Clock.h"

namespace tessivar {

class StatusItemPopover {
public:
    static constexpr std::chrono::milliseconds retryInterval { 50 };
    static constexpr int retryLimit = 40; // then the popover opens without the icon's place

    struct Options {
        // Without it, or on a desktop without a tray, there is no status item.
        bool useTray = true;
        Clock& clock;
        // The item's image, drawn for the recording state.
        std::function<QIcon(bool isRecording)> icon;
        // The item's tooltip and the ordinary window's title.
        QString title;
    };

    // The popover owns the content.
    StatusItemPopover(QWidget* content, Options options);
    StatusItemPopover(const StatusItemPopover&) = delete;
    StatusItemPopover& operator=(const StatusItemPopover&) = delete;
    ~StatusItemPopover();

    // None without a tray.
    const platform::StatusItem* statusItem() const { return m_statusItem.get(); }
    platform::PopoverWindow& popover() const { return *m_popover; }

    void toggle();
    // Beside the icon once the tray has placed it.
    void show();
    void close();
    bool isShown() const { return m_popover->isShown(); }

    // The icon for the recording state; nothing without a status item.
    void showRecording(bool isRecording);
    // Takes the status item out of the tray, as the program ends.
    void removeStatusItem();

private:
    void showAttempt(int attempt);

    Clock& m_clock;
    std::function<QIcon(bool)> m_icon;
    QString m_title;
    std::unique_ptr<platform::StatusItem> m_statusItem;
    std::unique_ptr<platform::PopoverWindow> m_popover;
    Clock::Timer m_retry;
};

} // namespace tessivar
