// One line of the welcome page: a symbol in the brand blue beside a title and
// a subtitle, both shown as they are.
#pragma once

#include <QWidget>

#include <string_view>

namespace tessivar {

class FeatureRow : public QWidget {
    Q_OBJECT
public:
    struct Feature {
        std::string_view icon;
        std::string_view title;
        std::string_view subtitle;
    };

    explicit FeatureRow(Feature feature, QWidget* parent = nullptr);
};

} // namespace tessivar
