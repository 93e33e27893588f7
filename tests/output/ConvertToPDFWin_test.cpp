// The images-to-PDF converter offscreen: which files it takes and in what order, the
// caption and buttons, the page order by the selected set, and whole conversions read back
// with pdfinfo.

#include "formats/PicIO.h"
#include "output/ConvertToPDFWin.h"
#include "shell/ForegroundKeeper.h"
#include "output/PageTools.h"
#include "view/PicThumbView.h"
#include "shell/ProgramSettings.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QFile>
#include <QGroupBox>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// A picture file of w x h in a flat grey, written by our own writer.
QString WritePicture(const QString &path, int w, int h, uint8_t v)
{
    TPxBitmap b(w, h, px24bit);
    std::memset(b.Scanline(0), v, b.SizeInBytes());
    TPicIO io(&b);
    io.SaveToFile(path.toStdString());
    return path;
}

int PdfPages(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {file});
    p.waitForFinished(30000);
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

struct TAsked {
    QString Text, Check;
};

class ConverterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        TallestMonitorHeightHook = [] { return 1080; };
        TConvertToPDFWin::MessageHook = [this](const QString &text, const QString &check, bool &checked) {
            Asked.push_back({text, check});
            checked = false;
            return int(QMessageBox::Ok);
        };
        TConvertToPDFWin::SaveFileHook = [this](const QString &suggested) {
            Suggested << suggested;
            return SaveAnswer;
        };
        Settings.lastSaveAsPath = Dir.path();
        Win = std::make_unique<TConvertToPDFWin>(Settings);
    }
    void TearDown() override
    {
        Win.reset();
        TallestMonitorHeightHook = nullptr;
        TConvertToPDFWin::MessageHook = nullptr;
        TConvertToPDFWin::SaveFileHook = nullptr;
    }
    QString Path(const char *name) const { return Dir.filePath(QString::fromUtf8(name)); }
    QStringList Listed() const
    {
        QStringList l;
        for (int i = 0; i < Win->MView->ImageCount(); ++i)
            l << QFileInfo(Win->MView->ImageFileName(i)).fileName();
        return l;
    }

    QTemporaryDir Dir;
    TProgramSettings Settings;
    std::unique_ptr<TConvertToPDFWin> Win;
    std::vector<TAsked> Asked;
    QStringList Suggested;
    QString SaveAnswer;
};

} // namespace

TEST(ConverterRules, WindowWidthsAndTakenFiles)
{
    struct {
        int monitor, width;
    } widths[] = {{1280, 1024}, {1366, 1093}, {1920, 1200}, {1024, 874}, {800, 750}, {3840, 1200}};
    for (const auto &w : widths)
        EXPECT_EQ(ConverterWindowWidth(w.monitor), w.width) << w.monitor;
    struct {
        const char *name;
        bool taken;
    } files[] = {{"A.jpg", true}, {"b.PNG", true}, {"c.txt", false}, {"shot.JP", true}, {"x.tif", true},
                 {"noext", false}, {"dir.d/noext", false}, {"d.pdf", false}, {"e.jpe", true}};
    for (const auto &f : files)
        EXPECT_EQ(ConverterTakesFile(QString::fromUtf8(f.name)), f.taken) << f.name;
}

TEST_F(ConverterTest, AddedFilesAreSortedAndOnlyPicturesTaken)
{
    EXPECT_EQ(Win->GroupBox1->title(), QStringLiteral("0 个图像"));
    EXPECT_FALSE(Win->BntRemove->isEnabled());
    WritePicture(Path("b.png"), 40, 30, 10);
    WritePicture(Path("A.jpg"), 40, 30, 200);
    QFile txt(Path("c.txt"));
    ASSERT_TRUE(txt.open(QIODevice::WriteOnly));
    txt.write("not a picture");
    txt.close();
    // A file named like a picture that holds none is dropped too.
    QFile bad(Path("broken.png"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("garbage");
    bad.close();
    Win->AddImageFiles({Path("b.png"), Path("A.jpg"), Path("c.txt"), Path("broken.png")});
    EXPECT_EQ(Listed(), (QStringList{"A.jpg", "b.png"}));
    EXPECT_EQ(Win->GroupBox1->title(), QStringLiteral("2 个图像"));
    EXPECT_TRUE(Win->BntRemove->isEnabled());
    EXPECT_TRUE(Win->BntEdit->isEnabled());
    EXPECT_TRUE(Win->PBar->isHidden());
    EXPECT_TRUE(Win->isEnabled());
    Win->MView->SetSelectedImage(1);
    Win->BntRemoveClick();
    EXPECT_EQ(Listed(), QStringList{"A.jpg"});
    EXPECT_EQ(Win->GroupBox1->title(), QStringLiteral("1 个图像"));
}

TEST_F(ConverterTest, SelectedItemsMoveTogetherInOrderAndStaySelected)
{
    for (const char *n : {"p1.png", "p2.png", "p3.png", "p4.png", "p5.png"})
        WritePicture(Path(n), 20, 20, 50);
    Win->AddImageFiles({Path("p1.png"), Path("p2.png"), Path("p3.png"), Path("p4.png"), Path("p5.png")});
    Win->resize(1200, 255);
    TPicThumbView *v = Win->MView;
    // A click on p3, a Ctrl-click on p5, as the user selects them.
    auto click = [v](int index, Qt::KeyboardModifiers mods) {
        const QPointF at = v->ThumbRect(index).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, v->viewport()->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, mods);
        QApplication::sendEvent(v->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, v->viewport()->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, mods);
        QApplication::sendEvent(v->viewport(), &release);
    };
    click(2, Qt::NoModifier);
    click(4, Qt::ControlModifier);
    ASSERT_EQ(v->SelectedImages(), (std::vector<int>{2, 4}));
    // Onto the insertion point before the first item.
    v->MoveSelectedImages(0);
    EXPECT_EQ(Listed(), (QStringList{"p3.png", "p5.png", "p1.png", "p2.png", "p4.png"}));
    EXPECT_EQ(v->SelectedImages(), (std::vector<int>{0, 1}));
    // Into the middle and to the end.
    v->MoveSelectedImages(4);
    EXPECT_EQ(Listed(), (QStringList{"p1.png", "p2.png", "p3.png", "p5.png", "p4.png"}));
    v->MoveSelectedImages(5);
    EXPECT_EQ(Listed(), (QStringList{"p1.png", "p2.png", "p4.png", "p3.png", "p5.png"}));
    EXPECT_EQ(v->SelectedImages(), (std::vector<int>{3, 4}));
}

TEST_F(ConverterTest, EmptyListAndCancelledSaveChangeNothing)
{
    Win->BntPDFClick();
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_EQ(Asked[0].Text, QStringLiteral("请先添加图像！"));
    EXPECT_TRUE(Suggested.isEmpty());

    WritePicture(Path("a.png"), 40, 30, 10);
    Win->AddImageFiles({Path("a.png")});
    Settings.FilenameTemplate = QStringLiteral("doc###");
    Settings.AutoSerial = 7;
    Settings.AutoDaTeOfSerial = QStringLiteral("20260101");
    SaveAnswer.clear();
    Win->BntPDFClick();
    ASSERT_EQ(Suggested.size(), 1);
    EXPECT_TRUE(Suggested[0].endsWith(QStringLiteral("doc007.pdf"))) << Suggested[0].toStdString();
    EXPECT_TRUE(Suggested[0].startsWith(Dir.path()));
    EXPECT_EQ(Settings.AutoSerial, 7);
    EXPECT_EQ(Settings.AutoDaTeOfSerial, QStringLiteral("20260101"));
}

TEST_F(ConverterTest, PagesRunAcrossTheFilesAndVanishedFilesAreNamed)
{
    // Three files taking 3, 1 and 1 Letter pages (the first a long capture), page numbers on.
    Settings.PDF_Korvex_PageSize = 2;
    Settings.PDF_Korvex_Landscape = false;
    Settings.PDF_Korvex_ShowPageN = true;
    WritePicture(Path("1long.png"), 1000, 3000, 120);
    WritePicture(Path("2small.png"), 300, 200, 60);
    WritePicture(Path("3small.jpg"), 300, 200, 200);
    WritePicture(Path("4gone.png"), 300, 200, 30);
    Win->AddImageFiles({Path("1long.png"), Path("2small.png"), Path("3small.jpg"), Path("4gone.png")});
    ASSERT_EQ(Win->MView->ImageCount(), 4);
    QFile::remove(Path("4gone.png"));
    SaveAnswer = Path("out.pdf");
    Win->BntPDFClick();
    EXPECT_EQ(PdfPages(Path("out.pdf")), 5);
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_TRUE(Asked[0].Text.startsWith(QStringLiteral("\"out.pdf\" 已成功创建！"))) << Asked[0].Text.toStdString();
    EXPECT_TRUE(Asked[0].Text.contains(QStringLiteral("4gone.png")));
    EXPECT_FALSE(Asked[0].Text.contains(QStringLiteral("2small.png")));
    EXPECT_EQ(Asked[0].Check, QStringLiteral("在资源管理器中打开输出文件夹"));
    EXPECT_FALSE(Settings.ScanOpenFolder) << "the box's check box goes back to the setting";
    EXPECT_EQ(Win->Skipped, QStringList{Path("4gone.png")});
    EXPECT_EQ(Settings.lastSaveAsPath, Dir.path());
    EXPECT_EQ(Win->windowTitle(), QStringLiteral("转换图像为单一 PDF 文件"));

    // A document that cannot begin.
    Asked.clear();
    SaveAnswer = Path("missing/out.pdf");
    Win->BntPDFClick();
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_EQ(Asked[0].Text, QStringLiteral("保存文件失败！它可能是只读的或正被其它程序使用。"));
}

TEST_F(ConverterTest, AChildDialogComesForwardAfterActivation)
{
    // The same keeper as the editor window's: 30 ms after an activation while a child
    // dialog is up, none without one.
    QTimer *t = Win->SetForegroundTimer->Timer();
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(Win.get(), &activate);
    EXPECT_FALSE(t->isActive());
    Win->ChildDialogUp = true;
    QApplication::sendEvent(Win.get(), &activate);
    EXPECT_TRUE(t->isActive());
    EXPECT_EQ(t->interval(), 30);
    Win->SetForegroundTimer->Tick();
    EXPECT_FALSE(t->isActive());
}

TEST_F(ConverterTest, TheAddDialogPreviewsThePictureAndAddsTheChoice)
{
    WritePicture(Path("seen.png"), 80, 40, 90);
    WritePicture(Path("also.jpg"), 80, 40, 150);
    bool up = false, previewed = false;
    QStringList filters;
    auto *poll = new QTimer(Win.get());
    QObject::connect(poll, &QTimer::timeout, poll, [&, poll] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QFileDialog *>(w); d && d->isVisible()) {
                up = true;
                filters = d->nameFilters();
                auto *preview = d->findChild<QLabel *>(QStringLiteral("PicturePreview"));
                emit d->currentChanged(Path("seen.png"));
                previewed = preview && !preview->pixmap().isNull();
                d->selectFile(QStringLiteral("\"seen.png\" \"also.jpg\""));
                static_cast<QDialog *>(d)->accept();
                poll->deleteLater();
                return;
            }
    });
    poll->start(20);
    TConvertToPDFWin::OpenFilesHook = nullptr;
    Win->BntAddClick();
    EXPECT_TRUE(up);
    EXPECT_TRUE(previewed);
    EXPECT_EQ(filters.value(0), QStringLiteral("所有格式 (*.png *.bmp *.gif *.jpg *.jpe *.jpeg *.tif *.tiff *.pcx *.tga)"));
    EXPECT_EQ(Listed(), (QStringList{"also.jpg", "seen.png"}));
}

TEST_F(ConverterTest, ThumbnailNamesStayAboveTheScrollBar)
{
    QStringList files;
    for (int i = 0; i < 12; ++i)
        files << WritePicture(Path(qPrintable(QStringLiteral("picture-with-a-long-name-%1.png").arg(i))), 60, 40,
                              uint8_t(20 * i));
    Win->show();
    QApplication::processEvents();
    Win->AddImageFiles(files);
    QApplication::processEvents();
    TPicThumbView *v = Win->MView;
    ASSERT_EQ(v->ImageCount(), 12);
    ASSERT_TRUE(v->horizontalScrollBar()->isVisible()) << "twelve thumbnails need the scroll bar";
    // The name sits below the thumbnail, in the room the strip keeps for it.
    const int nameBottom = v->ThumbRect(0).bottom() + 2 + QFontMetrics(v->font()).height();
    EXPECT_LE(nameBottom, v->viewport()->height());
    EXPECT_GE(v->viewport()->height(), v->CellHeight());
    // Strip inside its group, the buttons below the group, everything inside the window.
    EXPECT_TRUE(Win->GroupBox1->rect().contains(v->geometry()));
    for (QWidget *b : std::initializer_list<QWidget *>{Win->BntAdd, Win->BntRemove, Win->BntEdit, Win->BntOptions,
                                                       Win->BntPDF, Win->BntCancel, Win->TipTxt}) {
        EXPECT_GT(b->y(), Win->GroupBox1->geometry().bottom());
        EXPECT_TRUE(Win->rect().contains(b->geometry()));
    }
}
