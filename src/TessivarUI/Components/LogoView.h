// The application's logo as a view of a fixed square size.
#pragma once

#include <QWidget>

namespace tessivar {

class LogoView : public QWidget {
    Q_OBJECT
public:
    explicit LogoView(double side, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tessivar
