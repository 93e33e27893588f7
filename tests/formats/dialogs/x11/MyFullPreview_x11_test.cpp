// The full-screen comparison on the two-monitor test desktop: it covers exactly the
// monitor of the window the dialog belongs to.
#include "formats/dialogs/MyFullPreview.h"
#include "formats/dialogs/SaveOptionsForm.h"
#include "formats/PicIO.h"
#include "view/PicView.h"
#include "platform/x11/WindowInfo.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

void Pump(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
}

// The rectangle the comparison covers when the editor stands at `editorPos`.
QRect CoveredFrom(QPoint editorPos)
{
    QWidget editor;
    auto *view = new TPicView(&editor);
    (new QVBoxLayout(&editor))->addWidget(view);
    view->SetBitmap(TPxBitmap(320, 200, px24bit));
    editor.setGeometry(QRect(editorPos, QSize(500, 400)));
    editor.show();
    Pump(400);
    TPicIO &io = view->GetIO();
    io.Params.FileType = pxftPNG;
    TSaveOptionsForm f(&editor, io);
    EXPECT_TRUE(f.SelectPages(2));
    f.show();
    for (int i = 0; i < 200 && !f.Activated; ++i)
        Pump(10);
    QRect covered;
    QTimer::singleShot(1500, [&] {
        if (auto *fp = qobject_cast<TMyFullPreview *>(QApplication::activeModalWidget())) {
            x11::TRect r;
            if (x11::GetWindowRect(x11::TWindowHandle(fp->winId()), r))
                covered = QRect(r.Left, r.Top, r.Width(), r.Height());
            fp->accept();
        }
    });
    f.BntLargePreview1Click();
    f.reject();
    return covered;
}

} // namespace

TEST(MyFullPreviewDesktop, CoversTheMonitorOfTheEditor)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 2);
    EXPECT_EQ(CoveredFrom(QPoint(2100, 100)), QRect(1920, 0, 1280, 1024));
    EXPECT_EQ(CoveredFrom(QPoint(200, 100)), QRect(0, 0, 1920, 1080));
}
