// The editor's open commands on the test desktop: files dragged from another program onto
// the picture, and the file-properties command reaching a file manager over D-Bus.

#include "editor/ImgFrame.h"
#include "editor/x11/DesktopDrag.h"
#include "editor/MainWin.h"
#include "formats/PicIO.h"
#include "platform/bitmap/PxBitmap.h"
#include "view/PicView.h"
#include "shell/ProgramSettings.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>

namespace {

using desktoptest::DragFromAnotherProgram;
using desktoptest::Pump;
using desktoptest::WaitFor;

void WritePicture(const QString &path, int w, int h)
{
    TPxBitmap b(w, h, px24bit);
    b.Fill(PxRGB(30, 90, 200));
    TPicIO io(&b);
    io.SaveToFile(path.toStdString());
    ASSERT_FALSE(io.Aborting);
}

// A desktop whose PDF handler is a script that notes what it was given.
class EditorOpenDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Home.isValid());
        const QString data = Home.filePath("data"), config = Home.filePath("config");
        QDir().mkpath(data + "/applications");
        QDir().mkpath(config);
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
        qputenv("XDG_DATA_HOME", QFile::encodeName(data));
        Log = Home.filePath("opened.log");
        const QString script = Home.filePath("pdf-handler.sh");
        QFile s(script);
        ASSERT_TRUE(s.open(QIODevice::WriteOnly));
        s.write(QStringLiteral("#!/bin/sh\necho \"$*\" >> '%1'\n").arg(Log).toUtf8());
        s.close();
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile d(data + "/applications/blc-test-pdf.desktop");
        ASSERT_TRUE(d.open(QIODevice::WriteOnly));
        d.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=Test\nExec=%1 %u\nMimeType=application/pdf;\n")
                    .arg(script)
                    .toUtf8());
        d.close();
        QFile m(config + "/mimeapps.list");
        ASSERT_TRUE(m.open(QIODevice::WriteOnly));
        m.write("[Default Applications]\napplication/pdf=blc-test-pdf.desktop\n");
    }
    void TearDown() override { TimgFrame::MessageBoxHook = nullptr; }
    QString Logged() const
    {
        QFile f(Log);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QTemporaryDir Home;
    QString Log;
};

TEST_F(EditorOpenDesktop, FilesDraggedFromAnotherProgramOpenGoToTheDesktopOrAreRefused)
{
    const QString png = Home.filePath("dropped.png"), pdf = Home.filePath("paper.pdf"), txt = Home.filePath("note.txt");
    WritePicture(png, 150, 90);
    for (const QString &f : {pdf, txt}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4\n");
    }
    QStringList asked;
    TimgFrame::MessageBoxHook = [&asked](QWidget *, const QString &text, QMessageBox::Icon, QMessageBox::StandardButtons) {
        asked << text;
        return int(QMessageBox::No);
    };
    TProgramSettings s;
    s.Maximized = false;
    TMainWin win(s);
    TimgFrame *f = win.EditorFrame;
    TPxBitmap start(300, 200, px24bit);
    start.Fill(PxRGB(250, 250, 0));
    f->Pic->SetBitmap(start);
    win.show();
    Pump(600);
    const QPoint onto = f->Pic->viewport()->mapToGlobal(f->Pic->viewport()->rect().center());

    // A text file is refused while it is dragged; the picture stays.
    EXPECT_EQ(DragFromAnotherProgram(txt, onto), 0);
    EXPECT_EQ(f->Pic->ImageWidth(), 300);
    // A PDF goes to the desktop's PDF program and leaves the picture.
    EXPECT_EQ(DragFromAnotherProgram(pdf, onto), 1);
    EXPECT_TRUE(WaitFor([&] { return Logged().contains(QUrl::fromLocalFile(pdf).toString()) || Logged().contains(pdf); }, 8000))
        << Logged().toStdString();
    EXPECT_EQ(f->Pic->ImageWidth(), 300);
    EXPECT_TRUE(asked.isEmpty());
    // A picture replaces the unsaved one once the reminder is answered.
    EXPECT_EQ(DragFromAnotherProgram(png, onto), 1);
    EXPECT_TRUE(WaitFor([&] { return f->Pic->ImageWidth() == 150; }, 3000));
    EXPECT_EQ(f->Pic->ImageHeight(), 90);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].startsWith(QString::fromUtf8("图像尚未保存。"))) << asked[0].toStdString();
    EXPECT_EQ(f->FileName, png);
}

TEST_F(EditorOpenDesktop, FilePropertiesReachTheFileManagerOnThePrivateBus)
{
    if (QProcess::execute(QStringLiteral("sh"), {"-c", "command -v dbus-run-session >/dev/null"}) != 0)
        GTEST_SKIP() << "dbus-run-session is not installed";
    QProcess service;
    service.start(QStringLiteral("dbus-run-session"), {"--", QStringLiteral(BLC_FILE_MANAGER_STUB)});
    ASSERT_TRUE(service.waitForStarted(5000));
    QByteArray out;
    ASSERT_TRUE(WaitFor([&] {
        out += service.readAllStandardOutput();
        return out.contains('\n');
    }, 8000)) << "the service did not start";
    const QByteArray address = out.left(out.indexOf('\n')).trimmed();
    out = out.mid(out.indexOf('\n') + 1);
    ASSERT_FALSE(address.isEmpty());
    // This process has not used its session bus yet: it connects to the private one.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);

    const QString pic = Home.filePath("props.png");
    WritePicture(pic, 40, 30);
    TProgramSettings s;
    s.Maximized = false;
    TMainWin win(s);
    win.EditorFrame->LoadImageFile(pic);
    win.EditorFrame->MenuFilePropertiesClick();
    EXPECT_TRUE(WaitFor([&] {
        out += service.readAllStandardOutput();
        return out.contains("ShowItemProperties");
    }, 5000));
    EXPECT_TRUE(out.contains(QUrl::fromLocalFile(pic).toString().toUtf8())) << out.toStdString();
    // The file was not also shown in its folder.
    EXPECT_TRUE(Logged().isEmpty());
    // Closing its input ends the service and with it the private bus.
    service.closeWriteChannel();
    if (!service.waitForFinished(5000))
        service.kill();
}

TEST_F(EditorOpenDesktop, ThreePageTiffStepsToItsSecondPageWithTheRedLabel)
{
    QStringList pages;
    for (int i = 1; i <= 3; ++i) {
        const QString page = Home.filePath(QStringLiteral("p%1.tif").arg(i));
        ASSERT_EQ(QProcess::execute("convert", {"-size", QStringLiteral("%1x%2").arg(300 - 40 * i).arg(200 - 30 * i),
                                                 "xc:#3060c0", page}),
                  0);
        pages << page;
    }
    const QString tif = Home.filePath("pages.tif");
    ASSERT_EQ(QProcess::execute("tiffcp", pages + QStringList{tif}), 0);
    QStringList asked;
    TimgFrame::MessageBoxHook = [&asked](QWidget *, const QString &text, QMessageBox::Icon, QMessageBox::StandardButtons) {
        asked << text;
        return int(QMessageBox::No);
    };
    TProgramSettings s;
    s.Maximized = false;
    TMainWin win(s);
    TimgFrame *f = win.EditorFrame;
    ASSERT_TRUE(f->ReplaceImageByFile(tif, false));
    win.show();
    Pump(800);
    ASSERT_TRUE(f->BntNextPage->isVisible());
    ASSERT_TRUE(f->Pic->Proc().SaveUndo("edit"));
    // The user clicks 下一页.
    const QPoint c = f->BntNextPage->mapToGlobal(f->BntNextPage->rect().center());
    desktoptest::Xdo({"mousemove", QString::number(c.x()), QString::number(c.y()), "click", "1"});
    EXPECT_TRUE(WaitFor([&] { return f->Pic->GetIO().Params.TIFFImageIndex == 1; }, 3000));
    EXPECT_EQ(f->Pic->ImageWidth(), 220);
    EXPECT_EQ(f->Pic->Proc().UndoCount(), 0);
    EXPECT_EQ(asked.size(), 1) << "the reminder before the page's edit goes";
    Pump(300);
    // What the server shows at the view's top left: the red "页码：2 / 3".
    QTemporaryDir dir;
    const QString shot = dir.filePath("root.png");
    ASSERT_EQ(QProcess::execute("import", {"-window", "root", shot}), 0);
    const QImage img(shot);
    ASSERT_FALSE(img.isNull());
    const QPoint at = f->Pic->viewport()->mapToGlobal(QPoint(0, 0));
    int red = 0;
    for (int y = at.y(); y < at.y() + 24; ++y)
        for (int x = at.x(); x < at.x() + 140; ++x)
            if (qRed(img.pixel(x, y)) > 200 && qGreen(img.pixel(x, y)) < 80 && qBlue(img.pixel(x, y)) < 80)
                ++red;
    EXPECT_GT(red, 40);
}

} // namespace
