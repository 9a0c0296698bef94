// A hairline between the parts of a view, in the separator colour.
#pragma once

#include <QWidget>

namespace tessivar {

class Divider : public QWidget {
    Q_OBJECT
public:
    explicit Divider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tessivar
