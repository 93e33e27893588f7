// A Qt text editor window for the scrolling tests: a menu bar, a tool bar, a plain text
// view showing a file and a status bar, all drawn in one X window. Options: --file PATH,
// --at X Y, --size W H, --end (the view starts at the document's end, the cursor there).
// When shown it prints "READY <window> <viewport x y w h> <scroll bar x y w h>".

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextCursor>
#include <QTimer>
#include <QToolBar>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QString file;
    int x = 100, y = 60, w = 640, h = 480;
    bool end = false;
    for (int i = 1; i < argc; ++i) {
        auto is = [&](const char *s) { return std::strcmp(argv[i], s) == 0; };
        if (is("--file") && i + 1 < argc) {
            file = QString::fromLocal8Bit(argv[++i]);
        } else if (is("--at") && i + 2 < argc) {
            x = std::atoi(argv[++i]);
            y = std::atoi(argv[++i]);
        } else if (is("--size") && i + 2 < argc) {
            w = std::atoi(argv[++i]);
            h = std::atoi(argv[++i]);
        } else if (is("--end")) {
            end = true;
        }
    }
    QApplication app(argc, argv);
    QMainWindow win;
    win.setWindowTitle(QStringLiteral("text child"));
    win.menuBar()->addMenu(QStringLiteral("File"))->addAction(QStringLiteral("Quit"), &app, &QApplication::quit);
    win.menuBar()->addMenu(QStringLiteral("Edit"));
    QToolBar *tools = win.addToolBar(QStringLiteral("tools"));
    tools->addAction(QStringLiteral("Open"));
    tools->addAction(QStringLiteral("Save"));
    auto *edit = new QPlainTextEdit;
    edit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFile f(file);
    if (f.open(QIODevice::ReadOnly))
        edit->setPlainText(QString::fromUtf8(f.readAll()));
    win.setCentralWidget(edit);
    win.statusBar()->showMessage(QStringLiteral("ready"));
    win.move(x, y);
    win.resize(w, h);
    win.show();
    edit->setFocus();
    QTimer::singleShot(500, [&] {
        if (end) {
            edit->moveCursor(QTextCursor::End);
            edit->verticalScrollBar()->setValue(edit->verticalScrollBar()->maximum());
        }
        QWidget *vp = edit->viewport();
        const QPoint v = vp->mapToGlobal(QPoint(0, 0));
        const QScrollBar *sb = edit->verticalScrollBar();
        const QPoint b = sb->mapToGlobal(QPoint(0, 0));
        std::printf("READY %llu %d %d %d %d %d %d %d %d\n", static_cast<unsigned long long>(win.winId()), v.x(), v.y(),
                    vp->width(), vp->height(), b.x(), b.y(), sb->isVisible() ? sb->width() : 0,
                    sb->isVisible() ? sb->height() : 0);
        std::fflush(stdout);
    });
    return app.exec();
}
