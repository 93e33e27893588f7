// Another program for the window overlay's tests: a Qt top level at a given place with
// one child widget, native (its own X window) when asked. Prints the X ids of both once
// they are on the screen, then runs until killed.
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    const bool native = argc > 1 && std::strcmp(argv[1], "native") == 0;
    QWidget top;
    top.setWindowTitle(QStringLiteral("Blc Qt child"));
    top.setGeometry(700, 600, 300, 200);
    top.setAutoFillBackground(true);
    top.setPalette(QPalette(QColor(40, 120, 200)));
    auto *child = new QWidget(&top);
    child->setGeometry(50, 50, 100, 60);
    child->setAutoFillBackground(true);
    child->setPalette(QPalette(QColor(220, 60, 30)));
    if (native)
        child->setAttribute(Qt::WA_NativeWindow);
    top.show();
    QTimer::singleShot(300, [&] {
        std::printf("%lu %lu\n", static_cast<unsigned long>(top.winId()),
                    static_cast<unsigned long>(native ? child->winId() : 0));
        std::fflush(stdout);
    });
    return app.exec();
}
