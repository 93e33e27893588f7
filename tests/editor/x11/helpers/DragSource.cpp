// Another program that drags files, as a file manager does: a small window at the given
// place; a left press on it starts a drag of the file URLs given on the command line.
// Prints the drop action when the drag ends ("1" copy, "0" refused).
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace {

class TDragSource : public QWidget {
public:
    explicit TDragSource(QList<QUrl> urls) : Urls_(std::move(urls))
    {
        setWindowTitle(QStringLiteral("Blc drag source"));
        setAutoFillBackground(true);
        setPalette(QPalette(QColor(60, 160, 60)));
    }

protected:
    void mousePressEvent(QMouseEvent *e) override
    {
        if (e->button() != Qt::LeftButton)
            return;
        auto *drag = new QDrag(this);
        auto *data = new QMimeData;
        data->setUrls(Urls_);
        drag->setMimeData(data);
        const Qt::DropAction a = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
        std::printf("%d\n", int(a));
        std::fflush(stdout);
    }

private:
    QList<QUrl> Urls_;
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    if (argc < 4)
        return 2;
    QList<QUrl> urls;
    for (int i = 3; i < argc; ++i)
        urls << QUrl::fromLocalFile(QString::fromLocal8Bit(argv[i]));
    TDragSource w(urls);
    w.setGeometry(atoi(argv[1]), atoi(argv[2]), 120, 80);
    w.show();
    return app.exec();
}
