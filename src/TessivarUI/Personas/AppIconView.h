// An application's icon in a square of a fixed side, or, when it has none,
// the "app.fill" symbol in the secondary tone at a smaller size.
#pragma once

#include <QImage>
#include <QWidget>

#include <optional>

namespace tessivar {

class AppIconView : public QWidget {
    Q_OBJECT
public:
    // side: the icon's square in points; symbolSize: the fallback symbol's font size.
    AppIconView(const std::optional<QImage>& icon, double side, double symbolSize, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_icon;
    double m_symbolSize;
};

} // namespace tessivar
