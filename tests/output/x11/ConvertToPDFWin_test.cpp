// The images-to-PDF converter's strip on the test desktop: thumbnails selected and dragged
// into another order with the mouse, as a user does it.

#include "TestToolRun.h"
#include "formats/PicIO.h"
#include "output/ConvertToPDFWin.h"
#include "view/PicThumbView.h"
#include "shell/ProgramSettings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>

namespace {

using testtool::XDoTool;

void Settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace

TEST(ConverterDesktop, DraggingTwoSelectedThumbnailsBeforeTheFirst)
{
    QTemporaryDir dir;
    QStringList files;
    for (int i = 1; i <= 4; ++i) {
        TPxBitmap b(60, 40, px24bit);
        std::memset(b.Scanline(0), 40 * i, b.SizeInBytes());
        TPicIO io(&b);
        const QString f = dir.filePath(QStringLiteral("p%1.png").arg(i));
        io.SaveToFile(f.toStdString());
        files << f;
    }
    TProgramSettings settings;
    TConvertToPDFWin win(settings);
    win.show();
    win.AddImageFiles(files);
    Settle(500);
    win.activateWindow();
    Settle(300);
    TPicThumbView *v = win.MView;
    auto centre = [v](int i) { return v->viewport()->mapToGlobal(v->ThumbRect(i).center()); };
    auto at = [](QPoint p) { return QStringList{QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())}; };
    // p3, then Ctrl and p4.
    ASSERT_TRUE(XDoTool(at(centre(2))));
    ASSERT_TRUE(XDoTool({QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(XDoTool({QStringLiteral("keydown"), QStringLiteral("ctrl")}));
    ASSERT_TRUE(XDoTool(at(centre(3))));
    ASSERT_TRUE(XDoTool({QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(XDoTool({QStringLiteral("keyup"), QStringLiteral("ctrl")}));
    Settle(200);
    ASSERT_EQ(v->SelectedImages(), (std::vector<int>{2, 3}));
    // Press on p3 and drag onto the left half of p1: the mark stands before it.
    const QPoint from = centre(2);
    const QRect first = v->ThumbRect(0);
    const QPoint to = v->viewport()->mapToGlobal(QPoint(first.left() + 10, first.center().y()));
    ASSERT_TRUE(XDoTool(at(from)));
    ASSERT_TRUE(XDoTool({QStringLiteral("mousedown"), QStringLiteral("1")}));
    for (int k = 1; k <= 8; ++k) {
        ASSERT_TRUE(XDoTool(at(from + (to - from) * k / 8)));
        Settle(30);
    }
    ASSERT_TRUE(XDoTool({QStringLiteral("mouseup"), QStringLiteral("1")}));
    Settle(300);
    QStringList order;
    for (int i = 0; i < v->ImageCount(); ++i)
        order << QFileInfo(v->ImageFileName(i)).fileName();
    EXPECT_EQ(order, (QStringList{"p3.png", "p4.png", "p1.png", "p2.png"}));
    EXPECT_EQ(v->SelectedImages(), (std::vector<int>{0, 1}));
}
