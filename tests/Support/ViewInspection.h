// Looks over a built view as a user would: the texts that do not fit where
// they are drawn, and the view drawn into an image at a pixel ratio.
#pragma once

#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QImage>
#include <QLabel>
#include <QWidget>

#include <string>
#include <vector>

namespace testing_support {

// Whether the widget and all its parents up to root are shown.
inline bool isShownWithin(const QWidget& widget, const QWidget& root)
{
    for (const QWidget* current = &widget; current; current = current->parentWidget()) {
        if (current->isHidden())
            return false;
        if (current == &root)
            return true;
    }
    return false;
}

inline bool isInsideScrollArea(const QWidget& widget, const QWidget& root)
{
    for (const QWidget* current = widget.parentWidget(); current && current != &root;
         current = current->parentWidget()) {
        if (current->inherits("QAbstractScrollArea"))
            return true;
    }
    return false;
}

// The texts of labels and buttons that are cut: narrower or lower than they
// ask to be, or standing partly outside the root.
inline std::vector<std::string> clippedTexts(const QWidget& root)
{
    std::vector<std::string> clipped;
    const QRect bounds = root.rect();
    for (const QWidget* widget : root.findChildren<QWidget*>()) {
        if (!isShownWithin(*widget, root) || widget->size().isEmpty())
            continue;
        const auto* label = qobject_cast<const QLabel*>(widget);
        const auto* button = qobject_cast<const QAbstractButton*>(widget);
        if (!label && !button)
            continue;
        const QString text = label ? label->text() : button->text();
        bool cut = false;
        if (label && label->wordWrap())
            cut = widget->height() + 1 < label->heightForWidth(widget->width());
        else
            cut = widget->width() + 1 < widget->sizeHint().width()
                || widget->height() + 1 < widget->minimumSizeHint().height();
        const QRect placed(widget->mapTo(&root, QPoint(0, 0)), widget->size());
        if (!isInsideScrollArea(*widget, root))
            cut = cut || !bounds.adjusted(-1, -1, 1, 1).contains(placed);
        if (cut)
            clipped.push_back(text.toStdString() + " (" + std::to_string(widget->width()) + "x"
                + std::to_string(widget->height()) + " for " + std::to_string(widget->sizeHint().width()) + "x"
                + std::to_string(widget->sizeHint().height()) + ")");
    }
    return clipped;
}

// Brings every running animation of the view that ends to its end, so that a
// drawing shows where the view comes to rest; endless ones run on.
inline void finishAnimations(QWidget& view)
{
    for (QAbstractAnimation* animation : view.findChildren<QAbstractAnimation*>()) {
        if (animation->state() == QAbstractAnimation::Running && animation->loopCount() > 0)
            animation->setCurrentTime(animation->totalDuration());
    }
}

inline QImage drawn(QWidget& view, double devicePixelRatio)
{
    QImage image((QSizeF(view.size()) * devicePixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(view.palette().color(QPalette::Window));
    view.render(&image);
    return image;
}

} // namespace testing_support
