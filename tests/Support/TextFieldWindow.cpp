// A window with one text field for the paste tests, on whichever display the
// toolkit is told (X11 or Wayland): it says "ready" once its window has the
// keyboard focus, and prints the field's whole text on a line of its own at every change.
#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QWindow>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QLineEdit field;
    field.setWindowTitle("Tessivar test field");
    field.resize(600, 60);
    QObject::connect(&field, &QLineEdit::textChanged, [](const QString& text) {
        std::printf("text:%s\n", text.toUtf8().constData());
        std::fflush(stdout);
    });
    field.show();
    field.activateWindow();
    field.setFocus();
    // Ready once the desktop has given the window the keyboard: keys sent before are lost.
    auto announce = [](QWindow* window) {
        static bool announced = false;
        if (!window || announced)
            return;
        announced = true;
        std::printf("ready\n");
        std::fflush(stdout);
    };
    QObject::connect(&application, &QGuiApplication::focusWindowChanged, announce);
    QTimer::singleShot(0, [announce] { announce(QGuiApplication::focusWindow()); });
    return QApplication::exec();
}
