// The yardstick for start-up time: an empty Qt Widgets window with the client's title and size.
#include <QApplication>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Kestrin"));
    window.move(10, 10);
    window.resize(1280, 800);
    window.show();
    return app.exec();
}
