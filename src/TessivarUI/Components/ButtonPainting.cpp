#include "TessivarUI/Components/ButtonPainting.h"

#include "TessivarUI/Components/Palette.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace tessivar {
namespace {

constexpr const char* keyboardFocusProperty = "tessivarKeyboardFocus";

// Watches the tracked widgets' focus, and the application's input: Qt also
// gives a "Tab" reason when a focused widget is hidden and the focus moves
// on by itself, which the user did not ask for with the keyboard.
class KeyboardFocusTracker final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress: m_lastInputWasKeyboard = true; break;
        case QEvent::MouseButtonPress: m_lastInputWasKeyboard = false; break;
        case QEvent::FocusIn:
            watched->setProperty(keyboardFocusProperty, cameByKeyboard(*static_cast<QFocusEvent*>(event)));
            break;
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
    widget->installEventFilter(&KeyboardFocusTracker::shared());
}

bool showsFocusRing(const QWidget& widget)
{
    return widget.hasFocus() && widget.property(keyboardFocusProperty).toBool();
}

void paintFocusRing(QPainter& painter, const QRectF& body, double cornerRadius, const Palette& colours)
{
    const double grow = focusRingMargin - 1;
    QPainterPath ring;
    ring.addRoundedRect(body.adjusted(-grow, -grow, grow, grow), cornerRadius + grow, cornerRadius + grow);
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colours.focusRing, 2.5));
    painter.drawPath(ring);
    painter.restore();
}

} // namespace tessivar
