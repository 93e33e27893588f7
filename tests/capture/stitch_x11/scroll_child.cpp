// A window with a long picture whose rows and columns all differ, in a scroll area
// under a fixed tool bar and above a status bar. Options: --page W H, --view W H,
// --at X Y, --step PIXELS (one scroll-bar step), --scrollbar (a visible vertical bar),
// --class NAME (WM_CLASS). When shown it prints
// "READY <window> <viewport x y w h> <scroll bar x y w h>" on stdout.

#include "capture/stitch/SimDesktop.h"

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

namespace {

class TPatternWidget : public QWidget {
public:
    TPatternWidget(int w, int h, std::function<TRGB(int, int)> at) : At(std::move(at))
    {
        setFixedSize(w, h);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *e) override
    {
        const QRect r = e->rect();
        QImage img(r.size(), QImage::Format_RGB32);
        for (int y = 0; y < r.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
            for (int x = 0; x < r.width(); ++x) {
                const TRGB c = At(r.x() + x, r.y() + y);
                line[x] = qRgb(c.r, c.g, c.b);
            }
        }
        QPainter(this).drawImage(r.topLeft(), img);
    }

private:
    std::function<TRGB(int, int)> At;
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    int pageW = 600, pageH = 3000, viewW = 600, viewH = 500, x = 100, y = 60, step = 20;
    bool bar = false;
    std::string cls = "ScrollChild";
    for (int i = 1; i < argc; ++i) {
        auto is = [&](const char *s) { return std::strcmp(argv[i], s) == 0; };
        if (is("--page") && i + 2 < argc) {
            pageW = std::atoi(argv[++i]);
            pageH = std::atoi(argv[++i]);
        } else if (is("--view") && i + 2 < argc) {
            viewW = std::atoi(argv[++i]);
            viewH = std::atoi(argv[++i]);
        } else if (is("--at") && i + 2 < argc) {
            x = std::atoi(argv[++i]);
            y = std::atoi(argv[++i]);
        } else if (is("--step") && i + 1 < argc) {
            step = std::atoi(argv[++i]);
        } else if (is("--scrollbar")) {
            bar = true;
        } else if (is("--class") && i + 1 < argc) {
            cls = argv[++i];
        }
    }
    // WM_CLASS comes from the resource name and the application name.
    qputenv("RESOURCE_NAME", QByteArray::fromStdString(cls));
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromStdString(cls));

    QWidget win;
    win.setWindowTitle(QStringLiteral("scroll child"));
    auto *layout = new QVBoxLayout(&win);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *tools = new TPatternWidget(viewW, 40, stitchtest::HeaderAt);
    auto *area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(bar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    area->setWidget(new TPatternWidget(pageW, pageH, stitchtest::PageAt));
    area->verticalScrollBar()->setSingleStep(step);
    area->horizontalScrollBar()->setSingleStep(step);
    const int barW = bar ? area->verticalScrollBar()->sizeHint().width() : 0;
    area->setFixedSize(viewW + barW, viewH);
    auto *status = new TPatternWidget(viewW + barW, 24, stitchtest::FooterAt);
    tools->setFixedWidth(viewW + barW);
    layout->addWidget(tools);
    layout->addWidget(area);
    layout->addWidget(status);
    win.move(x, y);
    win.show();
    QTimer::singleShot(500, [&] {
        const QPoint v = area->viewport()->mapToGlobal(QPoint(0, 0));
        const QScrollBar *sb = area->verticalScrollBar();
        const QPoint b = sb->mapToGlobal(QPoint(0, 0));
        std::printf("READY %llu %d %d %d %d %d %d %d %d\n", static_cast<unsigned long long>(win.winId()), v.x(), v.y(),
                    area->viewport()->width(), area->viewport()->height(), b.x(), b.y(), bar ? sb->width() : 0,
                    bar ? sb->height() : 0);
        std::fflush(stdout);
    });
    return app.exec();
}
