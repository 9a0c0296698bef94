#include "TessivarUI/Components/ButtonPainting.h"

#include "TessivarUI/Components/Palette.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace tessivar {
namespace {

constexpr const char* keyboardFocusProperty = "tessivarKeyboardFocus";
constexpr const char* trackedProperty = "tessivarTracksKeyboard";

bool isReturnKey(const QKeyEvent& event)
{
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

// Watches the tracked widgets' focus, and the application's input: Qt also
// gives a "Tab" reason when a focused widget is hidden and the focus moves
// on by itself, which the user did not ask for with the keyboard. Qt presses
// a button with Return only in a dialog; ours take it everywhere.
class KeyboardFocusTracker final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            m_lastInputWasKeyboard = true;
            return pressedByReturn(watched, *static_cast<QKeyEvent*>(event));
        case QEvent::MouseButtonPress: m_lastInputWasKeyboard = false; break;
        case QEvent::FocusIn: focusArrived(watched, *static_cast<QFocusEvent*>(event)); break;
        default: break;
        }
        return false;
    }

    static KeyboardFocusTracker& shared()
    {
        static KeyboardFocusTracker* tracker = [] {
            auto* made = new KeyboardFocusTracker;
            QCoreApplication::instance()->installEventFilter(made);
            return made;
        }();
        return *tracker;
    }

private:
    static bool pressedByReturn(QObject* watched, const QKeyEvent& event)
    {
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button || !button->property(trackedProperty).toBool() || !isReturnKey(event) || event.isAutoRepeat()
            || event.modifiers() & ~Qt::KeypadModifier)
            return false;
        if (button->isEnabled())
            button->click();
        return true;
    }

    void focusArrived(QObject* watched, const QFocusEvent& event) const
    {
        // The window was activated again, or a menu closed: the focus is where
        // it was, and came there as it did.
        if (event.reason() == Qt::ActiveWindowFocusReason || event.reason() == Qt::PopupFocusReason)
            return;
        watched->setProperty(keyboardFocusProperty, cameByKeyboard(event));
    }

    bool cameByKeyboard(const QFocusEvent& event) const
    {
        const Qt::FocusReason reason = event.reason();
        return m_lastInputWasKeyboard
            && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason);
    }

    bool m_lastInputWasKeyboard = false;
};

} // namespace

void trackKeyboardFocus(QWidget* widget)
{
    widget->setProperty(trackedProperty, true);
    widget->installEventFilter(&KeyboardFocusTracker::shared());
}

bool showsFocusRing(const QWidget& widget)
{
    return widget.hasFocus() && widget.property(keyboardFocusProperty).toBool();
}

void paintFocusRing(QPainter& painter, const QRectF& body, double cornerRadius, const Palette& colours)
{
    // Two points wide on whole pixels, one point clear of the body, inside the margin.
    constexpr double width = 2;
    const double grow = focusRingMargin - width / 2;
    QPainterPath ring;
    ring.addRoundedRect(body.adjusted(-grow, -grow, grow, grow), cornerRadius + grow, cornerRadius + grow);
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colours.focusRing, width));
    painter.drawPath(ring);
    painter.restore();
}

} // namespace tessivar
