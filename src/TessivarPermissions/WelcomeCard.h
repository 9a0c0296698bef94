// The first page: the application's logo, the welcome, a tagline and three
// lines on what the application offers.
#pragma once

#include <QWidget>

namespace tessivar {

class WelcomeCard : public QWidget {
    Q_OBJECT
public:
    explicit WelcomeCard(QWidget* parent = nullptr);
};

} // namespace tessivar
