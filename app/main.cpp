#include <QApplication>

int main(int argc, char **argv)
{
    // Capture and overlays work in device pixels on every desktop scale.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brisklane Capture"));
    return 0;
}
