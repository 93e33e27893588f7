// The print window offscreen, printing into PDF files that poppler's tools read back.

#include "editor/ImgFrame.h"
#include "editor/MainWin.h"
#include "output/PageTools.h"
#include "output/PrintWindow.h"
#include "view/PicView.h"
#include "shell/ProgramSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

constexpr int kRes = 150; // the PDF printer's resolution, and the rendering's

// A picture of `bands` horizontal bands, band i grey (40 + 50 i); every row flat, so no
// quiet break moves a cut.
TPxBitmap Bands(int w, int h, int bandRows)
{
    TPxBitmap b(w, h, px24bit);
    for (int y = 0; y < h; ++y)
        std::memset(b.Scanline(y), 40 + 50 * (y / bandRows), size_t(w) * 3);
    return b;
}

TPxBitmap Flat(int w, int h, uint8_t v)
{
    TPxBitmap b(w, h, px24bit);
    std::memset(b.Scanline(0), v, b.SizeInBytes());
    return b;
}

QString RunTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

struct TPdfInfo {
    int Pages = 0;
    QString Title;
    QString PageSize;
};

TPdfInfo PdfInfo(const QString &file)
{
    TPdfInfo info;
    const QString out = RunTool(QStringLiteral("pdfinfo"), {file});
    for (const QString &line : out.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("Pages:")))
            info.Pages = line.mid(6).trimmed().toInt();
        else if (line.startsWith(QLatin1String("Title:")))
            info.Title = line.mid(6).trimmed();
        else if (line.startsWith(QLatin1String("Page size:")))
            info.PageSize = line.mid(10).trimmed();
    }
    return info;
}

// Page n rendered at the printer's resolution, so one rendered pixel is one device pixel.
QImage RenderPage(const QString &file, int page, const QString &dir)
{
    const QString base = dir + QStringLiteral("/page");
    RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(kRes), QStringLiteral("-f"),
                                     QString::number(page), QStringLiteral("-l"), QString::number(page),
                                     QStringLiteral("-singlefile"), QStringLiteral("-png"), file, base});
    QImage img(base + QStringLiteral(".png"));
    QFile::remove(base + QStringLiteral(".png"));
    return img.convertToFormat(QImage::Format_RGB32);
}

// Bounding box of the pixels darker than `below` inside `area`.
QRect InkBox(const QImage &img, int below = 200, QRect area = {})
{
    if (area.isNull())
        area = img.rect();
    int l = INT_MAX, t = INT_MAX, r = -1, b = -1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(img.pixel(x, y)) < below) {
                l = std::min(l, x);
                t = std::min(t, y);
                r = std::max(r, x);
                b = std::max(b, y);
            }
    return r < 0 ? QRect() : QRect(QPoint(l, t), QPoint(r, b));
}

class PrintWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        Settings.Print_Orientation = 0;
        Pdf = std::make_unique<QPrinter>(QPrinter::HighResolution);
        Pdf->setOutputFormat(QPrinter::PdfFormat);
        Pdf->setResolution(kRes);
        Pdf->setPageSize(QPageSize(QPageSize::Letter));
        Pdf->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Inch);
        Pdf->setOutputFileName(Out());
        TPrintWindow::PrinterOverride = Pdf.get();
        TPrintWindow::MessageHook = [this](QWidget *, const QString &text, QMessageBox::Icon) {
            Messages.push_back(text);
            return int(QMessageBox::Ok);
        };
        TallestMonitorHeightHook = [] { return 1080; };
        MonitorPixelsHook = [](int, int) { return 1920LL * 1080; };
    }
    void TearDown() override
    {
        Win.reset();
        TPrintWindow::PrinterOverride = nullptr;
        TPrintWindow::MessageHook = nullptr;
        TallestMonitorHeightHook = nullptr;
        MonitorPixelsHook = nullptr;
    }

    QString Out() const { return Dir.filePath(QStringLiteral("out.pdf")); }

    void Open(const TPxBitmap &bmp, int dpi = 100)
    {
        Win = std::make_unique<TPrintWindow>(nullptr, Settings);
        Win->TempPic->SetBitmap(bmp);
        Win->TempPic->SetDpi(dpi);
        Win->show();
        QApplication::processEvents();
        Win->FormActivate();
        QApplication::processEvents();
    }

    void Print()
    {
        Win->BntPrintClick();
        QApplication::processEvents();
    }

    QImage Page(int n) { return RenderPage(Out(), n, Dir.path()); }

    TProgramSettings Settings;
    QTemporaryDir Dir;
    std::unique_ptr<QPrinter> Pdf;
    std::unique_ptr<TPrintWindow> Win;
    QStringList Messages;
};

} // namespace

// ---- The dialog ----------------------------------------------------------------------------------

TEST_F(PrintWindowTest, SizeModeOutOfRangeShowsAutomaticAndStoresZero)
{
    Settings.Print_NewSize = 7;
    Open(Flat(200, 100, 0));
    EXPECT_TRUE(Win->ChkAutoSize->isChecked());
    EXPECT_EQ(Win->ChkAutoSize->text(), QStringLiteral("自动大小"));
    EXPECT_EQ(Settings.Print_NewSize, 0);
    Win->ChkFitToHeight->setChecked(true);
    Win->close();
    EXPECT_EQ(Settings.Print_NewSize, 3);
}

TEST_F(PrintWindowTest, UnitSwitchConvertsTheLengthsAndBack)
{
    Open(Flat(200, 100, 0));
    EXPECT_EQ(Win->Edit1->text(), QStringLiteral("0.30"));
    Win->ComboBox2->setCurrentIndex(1);
    EXPECT_EQ(Win->Edit1->text(), QStringLiteral("0.76"));
    EXPECT_EQ(Win->Edit5->text(), QStringLiteral("15.24"));
    EXPECT_EQ(Win->Label7->text(), QStringLiteral("cm"));
    Win->ComboBox2->setCurrentIndex(0);
    EXPECT_EQ(Win->Edit1->text(), QStringLiteral("0.30"));
    EXPECT_EQ(Win->Edit5->text(), QStringLiteral("6.00"));
    EXPECT_EQ(Win->Label7->text(), QStringLiteral("英寸"));
}

TEST_F(PrintWindowTest, SpinStepsStayWithinBounds)
{
    Open(Flat(200, 100, 0));
    struct Case {
        int which;
        const char *from;
        int dir;
        const char *want;
    } cases[] = {
        {1, "0.30", +1, "0.31"}, {4, "0.00", -1, "0.00"}, {5, "6.00", -1, "5.99"},
        {7, "1.00", +1, "1.05"}, {7, "0.02", -1, "0.00"}, {8, "1", -1, "1"},
        {8, "abc", +1, "2"},     {8, "4", +1, "5"},       {2, "0,5", +1, "0.51"},
    };
    QLineEdit *edits[] = {nullptr, Win->Edit1, Win->Edit2, Win->Edit3, Win->Edit4,
                          Win->Edit5, Win->Edit6, Win->Edit7, Win->Edit8};
    for (const auto &c : cases) {
        edits[c.which]->setText(QString::fromUtf8(c.from));
        Win->StepValue(c.which, c.dir);
        EXPECT_EQ(edits[c.which]->text(), QString::fromUtf8(c.want)) << c.which << " " << c.from;
    }
}

TEST_F(PrintWindowTest, PageIndicatorAndRangeFollowThePageCount)
{
    Open(Flat(300, 200, 0));
    EXPECT_EQ(Win->Layout.PageCount, 1);
    EXPECT_TRUE(Win->PageSN->isHidden());
    EXPECT_EQ(Win->PageSN->text(), QStringLiteral("页码：1 / 1"));
    EXPECT_FALSE(Win->ChkAllPages->isEnabled());
    EXPECT_FALSE(Win->ChkCurrentPage->isEnabled());
    EXPECT_TRUE(Win->PageList->isHidden());

    // 1000 x 3000 at 100 ppi on Letter with 0.30 margins: tiles of 1040 rows scaled by
    // the width, three pages.
    Win->TempPic->SetBitmap(Bands(1000, 3000, 1000));
    Win->printpreview();
    EXPECT_EQ(Win->Layout.PageCount, 3);
    EXPECT_FALSE(Win->PageSN->isHidden());
    EXPECT_EQ(Win->PageSN->text(), QStringLiteral("页码：1  / 3"));
    EXPECT_TRUE(Win->ChkCurrentPage->isEnabled());
    EXPECT_FALSE(Win->PageList->isHidden());
    EXPECT_EQ(Win->PageList->orientation(), Qt::Vertical);
    EXPECT_GT(Win->PageList->x(), Win->GroupBox8->geometry().right());
    Win->GoToPage(2);
    EXPECT_EQ(Win->PageSN->text(), QStringLiteral("页码：2  / 3"));
    Win->GoToPage(3);
    EXPECT_EQ(Win->PageSN->text(), QStringLiteral("页码：3  / 3"));
    Win->GoToPage(0);
    EXPECT_EQ(Win->PageSN->text(), QStringLiteral("页码：1  / 3"));
}

TEST_F(PrintWindowTest, HeaderPreviewsAsMockTextAtItsPlace)
{
    Open(Flat(300, 200, 255));
    auto preview = [&] {
        Win->printpreview();
        TPxBitmap b = Win->PicView1->Bitmap();
        QImage img(b.Width(), b.Height(), QImage::Format_RGB32);
        for (int y = 0; y < b.Height(); ++y)
            for (int x = 0; x < b.Width(); ++x) {
                const TRGB p = b.Row24(y)[x];
                img.setPixel(x, y, qRgb(p.r, p.g, p.b));
            }
        return img;
    };
    const QImage none = preview();
    Win->HeaderTxtEnter();
    Win->HeaderTxt->setText(QStringLiteral("  abc "));
    EXPECT_TRUE(Win->UpdateHeaderTimer->isActive());
    EXPECT_EQ(Win->UpdateHeaderTimer->interval(), 500);
    Win->UpdateHeaderTimerTimer();
    EXPECT_FALSE(Win->UpdateHeaderTimer->isActive());

    auto headerInk = [&](bool bold, int align) {
        Win->BoldButton->setChecked(bold);
        (align == 0 ? Win->LeftAlign : align == 1 ? Win->CenterAlign : Win->RightAlign)->setChecked(true);
        const QImage with = preview();
        QImage diff(with.size(), QImage::Format_RGB32);
        diff.fill(Qt::white);
        for (int y = 0; y < with.height(); ++y)
            for (int x = 0; x < with.width(); ++x)
                if (with.pixel(x, y) != none.pixel(x, y))
                    diff.setPixel(x, y, qRgb(0, 0, 0));
        return InkBox(diff, 128);
    };
    QFont f = MockFont();
    const QFontMetrics fm(f);
    const int w = fm.horizontalAdvance(QStringLiteral("  KKK "));
    const int bw = none.width();
    const QRect centred = headerInk(false, 1);
    ASSERT_FALSE(centred.isNull());
    // Two leading blanks: the ink starts after them; it lies in the 2..2+h rows.
    EXPECT_GE(centred.top(), 2);
    EXPECT_LE(centred.bottom(), 2 + fm.height());
    EXPECT_NEAR(centred.left(), (bw - w) / 2 + fm.horizontalAdvance(QStringLiteral("  ")), 1);
    const QRect left = headerInk(false, 0);
    const int ppi = int(std::trunc(PrintPreviewScale(TPrintWindow::PrinterPage(), Win->PicView1->ClientWidth(),
                                                     Win->PicView1->ClientHeight()) *
                                   kRes));
    EXPECT_NEAR(left.left(), int(std::trunc(0.3 * ppi)) + fm.horizontalAdvance(QStringLiteral("  ")), 1);
    const QRect right = headerInk(false, 2);
    EXPECT_NEAR(right.right(), bw - int(std::trunc(0.3 * ppi)) - fm.horizontalAdvance(QStringLiteral(" ")), 2);
    EXPECT_EQ(MockText(Win->HeaderTxt->text(), true), QStringLiteral("  BBB "));
    EXPECT_FALSE(headerInk(true, 1).isNull());
}

TEST_F(PrintWindowTest, ResetKeepsHeaderFooterAndPrinter)
{
    Open(Flat(300, 200, 0));
    Win->Edit1->setText(QStringLiteral("1.00"));
    Win->Edit7->setText(QStringLiteral("2.00"));
    Win->Edit8->setText(QStringLiteral("3"));
    Win->ComboBox2->setCurrentIndex(1);
    Win->SpeedButton[1]->setChecked(true);
    Win->ChkFitToPage->setChecked(true);
    Win->RadPortrait->setChecked(true);
    Win->ChkPageNumber->setChecked(true);
    Win->HeaderTxtEnter();
    Win->HeaderTxt->setText(QStringLiteral("Hello"));
    Win->BntResetClick();
    for (QLineEdit *e : {Win->Edit1, Win->Edit2, Win->Edit3, Win->Edit4})
        EXPECT_EQ(e->text(), QStringLiteral("0.30"));
    EXPECT_EQ(Win->Edit5->text(), QStringLiteral("6.00"));
    EXPECT_EQ(Win->Edit6->text(), QStringLiteral("4.00"));
    EXPECT_EQ(Win->Edit7->text(), QStringLiteral("1.00"));
    EXPECT_EQ(Win->Edit8->text(), QStringLiteral("1"));
    EXPECT_EQ(Win->ComboBox2->currentIndex(), 0);
    EXPECT_TRUE(Win->SpeedButton[5]->isChecked());
    EXPECT_TRUE(Win->ChkAutoSize->isChecked());
    EXPECT_TRUE(Win->RadLandscape->isChecked());
    EXPECT_TRUE(Win->ChkAllPages->isChecked());
    EXPECT_TRUE(Win->ChkPageNumber->isChecked());
    EXPECT_EQ(Win->HeaderTxt->text(), QStringLiteral("Hello"));
    EXPECT_TRUE(Win->Ready);
}

TEST_F(PrintWindowTest, SettingsComeBackNextTime)
{
    Open(Flat(300, 200, 0));
    Win->Edit1->setText(QStringLiteral("0,25"));
    Win->Edit4->setText(QStringLiteral("1.5"));
    Win->Edit5->setText(QStringLiteral("abc"));
    Win->Edit7->setText(QStringLiteral("0.8"));
    Win->SpeedButton[9]->setChecked(true);
    Win->ChkSpecifiedSize->setChecked(true);
    Win->ChkAspectRatio->setChecked(false);
    Win->RadLandscape->setChecked(true);
    Win->ChkUserName->setChecked(true);
    Win->ChkPageTime->setChecked(true);
    Win->RightAlign->setChecked(true);
    Win->BoldButton->setChecked(false);
    Win->close();
    EXPECT_EQ(Settings.Print_NewTop, 250);
    EXPECT_EQ(Settings.Print_NewBottem, 1500);
    EXPECT_EQ(Settings.Print_CustomedWidth, 1000);
    EXPECT_EQ(Settings.Print_GammaCorrection, 800);
    EXPECT_EQ(Settings.Print_Position, 9);
    EXPECT_EQ(Settings.Print_NewSize, 4);
    EXPECT_EQ(Settings.Print_Orientation, 1);
    EXPECT_EQ(Settings.Print_HeaderAlign, 2);

    Open(Flat(300, 200, 0));
    EXPECT_EQ(Win->Edit1->text(), QStringLiteral("0.25"));
    EXPECT_EQ(Win->Edit4->text(), QStringLiteral("1.50"));
    EXPECT_EQ(Win->Edit5->text(), QStringLiteral("1.00"));
    EXPECT_EQ(Win->Edit7->text(), QStringLiteral("0.80"));
    EXPECT_TRUE(Win->SpeedButton[9]->isChecked());
    EXPECT_TRUE(Win->ChkSpecifiedSize->isChecked());
    EXPECT_TRUE(Win->Edit5->isEnabled());
    EXPECT_FALSE(Win->ChkAspectRatio->isChecked());
    EXPECT_TRUE(Win->RadLandscape->isChecked());
    EXPECT_TRUE(Win->ChkUserName->isChecked());
    EXPECT_TRUE(Win->ChkPageTime->isChecked());
    EXPECT_FALSE(Win->ChkPageDate->isChecked());
    EXPECT_TRUE(Win->RightAlign->isChecked());
    EXPECT_FALSE(Win->BoldButton->isChecked());
    EXPECT_EQ(Win->Edit8->text(), QStringLiteral("1"));
}

TEST_F(PrintWindowTest, HeaderTextGoesBackToTheEditor)
{
    TMainWin::ScreensHook = [] {
        TEditorScreens s;
        s.Monitors = {QRect(0, 0, 1920, 1080)};
        s.VirtualDesktop = s.Monitors[0];
        s.PanelMonitor = s.Monitors[0];
        s.PrimaryWidth = 1920;
        return s;
    };
    Settings.Maximized = false;
    auto editor = std::make_unique<TMainWin>(Settings);
    editor->EditorFrame->PrintHeaderText = QStringLiteral(" Report ");
    Open(Flat(300, 200, 0));
    EXPECT_EQ(Win->HeaderTxt->text(), QStringLiteral(" Report "));
    EXPECT_TRUE(Win->HeaderBar->isEnabled());
    Win->HeaderTxt->setText(QStringLiteral("Other "));
    Win->close();
    EXPECT_EQ(editor->EditorFrame->PrintHeaderText, QStringLiteral("Other "));

    Open(Flat(300, 200, 0));
    Win->HeaderTxt->setText(QStringLiteral("   "));
    Win->close();
    EXPECT_TRUE(editor->EditorFrame->PrintHeaderText.isEmpty());
    Win.reset();
    editor.reset();
    TMainWin::ScreensHook = nullptr;
}

// ---- Jobs -------------------------------------------------------------------------------------------

TEST_F(PrintWindowTest, CopiesOfAllPagesComeInOrder)
{
    // 700 x 4000 at 100 ppi: within the printable width (7.9 in), tiles of
    // trunc(100 x 10.4) = 1040 rows, four pages; band k fills page k.
    Open(Bands(700, 4000, 1040));
    ASSERT_EQ(Win->Layout.PageCount, 4);
    Win->Edit8->setText(QStringLiteral("3"));
    Print();
    EXPECT_TRUE(Win->Printed);
    EXPECT_EQ(Win->PBar->maximum(), 12);
    EXPECT_EQ(Win->PBar->value(), 12);
    const TPdfInfo info = PdfInfo(Out());
    EXPECT_EQ(info.Pages, 12);
    EXPECT_EQ(info.Title, QStringLiteral("Brisklane Capture"));
    for (int n = 1; n <= 12; ++n) {
        const QImage img = Page(n);
        const int band = (n - 1) % 4;
        // A point inside the picture, a third down the page.
        EXPECT_NEAR(qGray(img.pixel(img.width() / 2, img.height() / 3)), 40 + 50 * band, 3) << "sheet " << n;
    }
}

TEST_F(PrintWindowTest, CurrentPageCopiesWithPageNumbers)
{
    Open(Bands(700, 5000, 1040));
    ASSERT_EQ(Win->Layout.PageCount, 5);
    Win->ChkPageNumber->setChecked(true);
    Win->ChkCurrentPage->setChecked(true);
    Win->PageList->setValue(2);
    Win->Edit8->setText(QStringLiteral("2"));
    Print();
    ASSERT_TRUE(Win->Printed);
    EXPECT_EQ(Win->PBar->maximum(), 2);
    EXPECT_EQ(PdfInfo(Out()).Pages, 2);
    for (int n = 1; n <= 2; ++n)
        EXPECT_NEAR(qGray(Page(n).pixel(kRes * 4, kRes * 3)), 40 + 50 * 2, 3);
    const QString text = RunTool(QStringLiteral("pdftotext"), {Out(), QStringLiteral("-")});
    // The text layer collapses the blanks.
    EXPECT_EQ(text.count(QRegularExpression(QStringLiteral("3\\s*/\\s*5"))), 2) << text.toStdString();
}

TEST_F(PrintWindowTest, PictureRectanglesAtTheirDevicePositions)
{
    struct Case {
        int grid;
        int mode; // size radio
        bool aspect;
    } cases[] = {
        {1, psAutoSize, true}, {5, psAutoSize, true}, {9, psAutoSize, true},
        {1, psFitToPage, true}, {5, psFitToPage, true}, {9, psFitToPage, true},
        {5, psSpecifiedSize, true}, {5, psSpecifiedSize, false}, {3, psSpecifiedSize, true},
    };
    const TPxBitmap black = Flat(300, 200, 0);
    for (const auto &c : cases) {
        Settings.Print_Position = c.grid;
        Settings.Print_NewSize = c.mode;
        Settings.Print_AspectRatio = c.aspect;
        Settings.Print_CustomedWidth = 5000;
        Settings.Print_CustomedHeight = 2500;
        QFile::remove(Out());
        Open(black);
        Print();
        ASSERT_TRUE(Win->Printed) << Messages.join(QLatin1Char('|')).toStdString();
        const TPrinterPage page = TPrintWindow::PrinterPage();
        TPrintSetup s = Win->ReadSetup(false);
        const TPrintGeometry g = ComputePrintGeometry(300, 200, 100, 100, page, s.Margins);
        const TPrintDecision d = DecidePrintLayout(300, 200, g, s, 1080);
        const QRect want = PrintImageRect(page.Width, page.Height, kRes, kRes, s.Margins, d.VertPos, d.HorzPos,
                                          d.SizeCode, d.SpecWidth, d.SpecHeight, 300, 200, 100, 100);
        const QRect got = InkBox(Page(1), 128);
        EXPECT_NEAR(got.left(), want.left(), 1) << c.grid << " " << c.mode;
        EXPECT_NEAR(got.top(), want.top(), 1) << c.grid << " " << c.mode;
        EXPECT_NEAR(got.right(), want.right(), 1) << c.grid << " " << c.mode;
        EXPECT_NEAR(got.bottom(), want.bottom(), 1) << c.grid << " " << c.mode;
        Win.reset();
    }
}

TEST_F(PrintWindowTest, HeaderAndFooterTopsFollowTheMargins)
{
    // White picture: the only ink is the header at the top and the page number at the
    // bottom. Tops move by round(h x g) and round(h x f) with g and f from the margins,
    // rounded half to even (0.25 gives g 0.2 and f 1.2).
    QFont hf(QStringLiteral("Tahoma"), 10);
    hf.setBold(true);
    QFont ff(QStringLiteral("Tahoma"), 8);
    const int hh = QFontMetrics(hf, Pdf.get()).height(), fh = QFontMetrics(ff, Pdf.get()).height();
    struct Case {
        int margin;
        double g, f;
    } cases[] = {{0, 0, 1.0}, {300, 0.3, 1.3}, {1500, 1.0, 2.0}, {250, 0.2, 1.2}};
    int headerAt0 = 0, footerAt0 = 0;
    for (const auto &c : cases) {
        Settings.Print_NewTop = Settings.Print_NewBottem = c.margin;
        Settings.Print_PageNumber = true;
        QFile::remove(Out());
        Open(Flat(300, 200, 255));
        Win->HeaderTxtEnter();
        Win->HeaderTxt->setText(QStringLiteral("HEADER"));
        Print();
        ASSERT_TRUE(Win->Printed);
        const QImage img = Page(1);
        const QRect head = InkBox(img, 128, QRect(0, 0, img.width(), img.height() / 2));
        const QRect foot = InkBox(img, 128, QRect(0, img.height() / 2, img.width(), img.height() / 2));
        ASSERT_FALSE(head.isNull());
        ASSERT_FALSE(foot.isNull());
        if (c.margin == 0) {
            headerAt0 = head.top();
            footerAt0 = foot.top();
        }
        EXPECT_NEAR(head.top() - headerAt0, std::nearbyint(hh * c.g), 1) << c.margin;
        EXPECT_NEAR(footerAt0 - foot.top(), std::nearbyint(fh * c.f) - fh, 1) << c.margin;
        Win.reset();
    }
}

TEST_F(PrintWindowTest, BlankHeaderPrintsNothingAndGammaZeroKeepsThePixels)
{
    Open(Flat(300, 200, 255));
    Win->HeaderTxtEnter();
    Win->HeaderTxt->setText(QStringLiteral("    "));
    Print();
    ASSERT_TRUE(Win->Printed);
    EXPECT_TRUE(InkBox(Page(1), 250).isNull());
    Win.reset();

    QFile::remove(Out());
    Open(Flat(300, 200, 100));
    Win->Edit7->setText(QStringLiteral("0"));
    Print();
    ASSERT_TRUE(Win->Printed);
    const QImage img = Page(1);
    EXPECT_NEAR(qGray(img.pixel(img.width() / 2, img.height() / 2)), 100, 2);
}

TEST_F(PrintWindowTest, InvalidCopiesPrintNothing)
{
    Open(Flat(300, 200, 0));
    for (const char *copies : {"abc", "0", "-2", ""}) {
        Win->Edit8->setText(QString::fromUtf8(copies));
        Messages.clear();
        Win->BntPrintClick();
        ASSERT_EQ(Messages.size(), 1);
        EXPECT_EQ(Messages[0], QStringLiteral("份数无效！"));
        EXPECT_FALSE(Win->Printed);
        EXPECT_TRUE(Win->BntPrint->isEnabled());
    }
    EXPECT_FALSE(QFile::exists(Out()));
}

TEST_F(PrintWindowTest, AJobThatCannotBeginReportsAndStays)
{
    Pdf->setOutputFileName(Dir.filePath(QStringLiteral("missing/folder/out.pdf")));
    Open(Flat(300, 200, 0));
    Print();
    ASSERT_EQ(Messages.size(), 1) << Win->Printed;
    EXPECT_TRUE(Messages[0].startsWith(QStringLiteral("打印失败！\r\r"))) << Messages[0].toStdString();
    EXPECT_GT(Messages[0].size(), QStringLiteral("打印失败！\r\r").size());
    EXPECT_FALSE(Win->Printed);
    EXPECT_TRUE(Win->isVisible());
    EXPECT_TRUE(Win->BntPrint->isEnabled());
    EXPECT_TRUE(Win->PBar->isHidden());

    // Margins that leave no page: the preview stays, printing says why.
    Pdf->setOutputFileName(Out());
    Messages.clear();
    Win->Edit2->setText(QStringLiteral("5"));
    Win->Edit3->setText(QStringLiteral("5"));
    Print();
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].startsWith(QStringLiteral("打印失败！\r\r")));
    EXPECT_FALSE(Win->Printed);
}

TEST_F(PrintWindowTest, AFailedLayoutBeginsNoJob)
{
    // Letter is 8.5 x 11 inches: each case leaves nothing to print, and no page may reach
    // the printer, not even a blank one.
    struct Case {
        const char *name;
        const char *top, *left, *right, *bottom;
        bool specified;
        const char *width, *height;
    } cases[] = {
        {"left and right with decimal commas", "0.30", "9,5", "9,5", "0.30", false, "", ""},
        {"top and bottom", "6", "0.30", "0.30", "6", false, "", ""},
        {"a specified size of nothing", "0.30", "0.30", "0.30", "0.30", true, "0", "0"},
    };
    Open(Flat(300, 200, 0));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Messages.clear();
        Win->Edit1->setText(QString::fromUtf8(c.top));
        Win->Edit2->setText(QString::fromUtf8(c.left));
        Win->Edit3->setText(QString::fromUtf8(c.right));
        Win->Edit4->setText(QString::fromUtf8(c.bottom));
        (c.specified ? Win->ChkSpecifiedSize : Win->ChkAutoSize)->setChecked(true);
        if (c.specified) {
            Win->ChkAspectRatio->setChecked(false);
            Win->Edit5->setText(QString::fromUtf8(c.width));
            Win->Edit6->setText(QString::fromUtf8(c.height));
        }
        Print();
        ASSERT_EQ(Messages.size(), 1);
        EXPECT_TRUE(Messages[0].startsWith(QStringLiteral("打印失败！\r\r"))) << Messages[0].toStdString();
        EXPECT_FALSE(Win->Printed);
        EXPECT_TRUE(Win->BntPrint->isEnabled());
        EXPECT_FALSE(QFile::exists(Out())) << "a job was begun";
    }
    // The same window prints once the margins are sound again.
    for (QLineEdit *e : {Win->Edit1, Win->Edit2, Win->Edit3, Win->Edit4})
        e->setText(QStringLiteral("0.30"));
    Win->ChkAutoSize->setChecked(true);
    Messages.clear();
    Print();
    EXPECT_TRUE(Win->Printed) << Messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(PdfInfo(Out()).Pages, 1);
}
