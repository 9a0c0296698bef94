// The gallery's way of drawing a view: in the light and the dark appearance
// at 1x and 2x, and as the screen shows it, each drawing checked for texts
// that do not fit and written as a PNG to TESSIVAR_GALLERY_DIR when it is set
// (to a temporary folder otherwise), for a developer to look at.
#pragma once

#include "Support/EventLoop.h"
#include "Support/TemporaryDirectory.h"
#include "Support/ViewInspection.h"
#include "TessivarUI/Components/Palette.h"

#include <QApplication>
#include <QPixmap>
#include <QPointer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

struct Appearance {
    const char* name;
    QPalette palette;
};

inline std::vector<Appearance> appearances()
{
    return { { "light", tessivar::lightApplicationPalette() }, { "dark", tessivar::darkApplicationPalette() } };
}

class GalleryTest : public testing::Test {
protected:
    std::filesystem::path folder()
    {
        if (const char* chosen = std::getenv("TESSIVAR_GALLERY_DIR")) {
            std::filesystem::create_directories(chosen);
            return chosen;
        }
        return temporary.path();
    }

    // Draws the view in both appearances at both ratios and checks its texts.
    // A popup that closes itself meanwhile (it deletes itself) fails the shot.
    void photograph(QWidget& view, const std::string& name)
    {
        const QPointer<QWidget> alive(&view);
        for (const Appearance& appearance : appearances()) {
            QApplication::setPalette(appearance.palette);
            view.setPalette(appearance.palette);
            testing_support::settle();
            if (!alive) {
                ADD_FAILURE() << name << " closed while it was photographed";
                return;
            }
            testing_support::finishAnimations(view);
            EXPECT_EQ(testing_support::clippedTexts(view), std::vector<std::string> {})
                << name << " in the " << appearance.name << " appearance";
            for (double ratio : { 1.0, 2.0 }) {
                const auto file = folder()
                    / (name + "-" + appearance.name + "-" + std::to_string(static_cast<int>(ratio)) + "x.png");
                EXPECT_TRUE(testing_support::drawn(view, ratio).save(QString::fromStdString(file.string())));
            }
            // As the screen shows it, at the screen's own scale (QT_SCALE_FACTOR).
            const QPixmap onScreen = view.grab();
            const auto screenFile = folder()
                / (name + "-" + appearance.name + "-screen-" + std::to_string(onScreen.devicePixelRatio()).substr(0, 3)
                    + ".png");
            EXPECT_TRUE(onScreen.save(QString::fromStdString(screenFile.string())));
        }
    }

    testing_support::TemporaryDirectory temporary;
};

} // namespace testing_support
