// A sheet over a window: a modal panel for one task (create a persona, pick
// an application, the history settings) that blocks its window while it is
// open. Escape, and the window's own close request, ask to cancel; Ctrl+Return
// asks to confirm. The sheet does not close itself: whoever presented it
// answers those requests and dismisses it, so an edited persona may first ask
// whether to discard. Without a cancel answer, cancelling dismisses.
#pragma once

#include <QDialog>

#include <functional>

class QVBoxLayout;

namespace tessivar {

class ModalSheet : public QDialog {
    Q_OBJECT
public:
    // window: the window the sheet blocks; size: its fixed size, or empty to
    // follow its content.
    explicit ModalSheet(QWidget* window, QSize size = {});

    std::function<void()> onCancel;
    std::function<void()> onConfirm;

    // Shows it over its window and returns at once.
    void present();
    // Closes it; it is deleted soon after.
    void dismiss();
    bool isDismissed() const { return m_dismissed; }

    QVBoxLayout* contentLayout() const { return m_content; }

    void requestCancel();
    void requestConfirm();

signals:
    void dismissed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_content;
    bool m_dismissed = false;
};

} // namespace tessivar
