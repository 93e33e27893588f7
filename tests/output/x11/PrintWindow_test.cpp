// The print window against real CUPS queues (two cups-pdf queues of the test desktop that
// write their jobs as PDF files), and driven on the test desktop by xdotool.

#include "TestToolRun.h"
#include "output/PageTools.h"
#include "output/PrintWindow.h"
#include "view/PicView.h"
#include "shell/ProgramSettings.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

QString RunTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

using testtool::XDoTool;

// Keeps events flowing until `done` or `ms` have passed.
template <class F> bool WaitFor(F done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

TPxBitmap Bands(int w, int h, int bandRows)
{
    TPxBitmap b(w, h, px24bit);
    for (int y = 0; y < h; ++y)
        std::memset(b.Scanline(y), 40 + 50 * ((y / bandRows) % 4), size_t(w) * 3);
    return b;
}

int QueueIndex(const QString &name)
{
    const auto printers = QPrinterInfo::availablePrinters();
    for (int i = 0; i < printers.size(); ++i)
        if (printers[i].printerName() == name)
            return i;
    return -1;
}

class PrintQueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        OutDir = qEnvironmentVariable("BLC_TEST_PRINT_OUT");
        if (OutDir.isEmpty() || qEnvironmentVariableIsEmpty("CUPS_SERVER"))
            GTEST_SKIP() << "no test printers (scripts/test-printers.sh sets CUPS_SERVER and BLC_TEST_PRINT_OUT)";
        for (const char *q : {"A", "B"})
            for (const QFileInfo &f : QDir(OutDir + QLatin1Char('/') + QLatin1String(q)).entryInfoList(QDir::Files))
                QFile::remove(f.filePath());
        TPrintWindow::MessageHook = [this](QWidget *, const QString &text, QMessageBox::Icon) {
            Messages.push_back(text);
            return int(QMessageBox::Ok);
        };
        TallestMonitorHeightHook = [] { return 1080; };
    }
    void TearDown() override
    {
        Win.reset();
        TPrintWindow::MessageHook = nullptr;
        TallestMonitorHeightHook = nullptr;
    }

    void Open(const TPxBitmap &bmp, int dpi = 100)
    {
        Win = std::make_unique<TPrintWindow>(nullptr, Settings);
        Win->TempPic->SetBitmap(bmp);
        Win->TempPic->SetDpi(dpi);
        Win->show();
        WaitFor([&] { return Win->Ready; }, 5000);
    }

    void ChooseQueue(const QString &name)
    {
        const int i = QueueIndex(name);
        ASSERT_GE(i, 0) << name.toStdString();
        Win->Printer_List->setCurrentIndex(i);
        Win->Printer_ListChange();
    }

    // The job file cups-pdf writes for queue `q` under the job's title, once it is complete.
    QString WaitForJob(const char *q, const QString &title = QStringLiteral("Brisklane_Capture"))
    {
        const QString file = OutDir + QLatin1Char('/') + QLatin1String(q) + QLatin1Char('/') + title +
                             QStringLiteral(".pdf");
        QString pages;
        WaitFor(
            [&] {
                if (!QFileInfo::exists(file))
                    return false;
                pages = RunTool(QStringLiteral("pdfinfo"), {file});
                return pages.contains(QLatin1String("Pages:"));
            },
            60000);
        return pages;
    }

    QString OutDir;
    TProgramSettings Settings;
    std::unique_ptr<TPrintWindow> Win;
    QStringList Messages;
};

int PagesOf(const QString &info)
{
    for (const QString &line : info.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

} // namespace

TEST_F(PrintQueueTest, PrintersComeFromTheServer)
{
    EXPECT_TRUE(HasPrinter());
    EXPECT_GE(QueueIndex(QStringLiteral("BLC_PDF_A")), 0);
    EXPECT_GE(QueueIndex(QStringLiteral("BLC_PDF_B")), 0);
    // A server nobody serves: no printer. The answer is cached per process, so a fresh one asks.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QByteArray old = qgetenv("CUPS_SERVER");
    qputenv("CUPS_SERVER", QDir::tempPath().toUtf8() + "/blc-nobody-serves-this/cups.sock");
    EXPECT_EXIT(std::_Exit(HasPrinter() ? 1 : 0), ::testing::ExitedWithCode(0), "");
    qputenv("CUPS_SERVER", old);
}

TEST_F(PrintQueueTest, AJobLandsWithItsTitleCopiesAndOrientation)
{
    // 700 x 2000 at 100 ppi: two pages on Letter or A4 in portrait; two copies.
    Settings.Print_Orientation = 0;
    Open(Bands(700, 2000, 1000));
    ChooseQueue(QStringLiteral("BLC_PDF_B"));
    ASSERT_EQ(Win->Layout.PageCount, 2);
    Win->Edit8->setText(QStringLiteral("2"));
    Win->BntPrintClick();
    ASSERT_TRUE(Win->Printed) << Messages.join(QLatin1Char('|')).toStdString();
    const QString info = WaitForJob("B");
    EXPECT_EQ(PagesOf(info), 4) << info.toStdString();
    EXPECT_TRUE(info.contains(QLatin1String("Brisklane Capture"))) << info.toStdString();
    const QRegularExpression size(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+)"));
    const auto m = size.match(info);
    ASSERT_TRUE(m.hasMatch());
    EXPECT_LT(m.captured(1).toDouble(), m.captured(2).toDouble()) << "portrait";
    Win.reset();

    // Landscape on the other queue: cups-pdf writes portrait sheets, so the landscape page
    // comes turned on them; a 6 x 2 inch picture stands upright.
    Settings.Print_Orientation = 1;
    Open(Bands(600, 200, 1000));
    ChooseQueue(QStringLiteral("BLC_PDF_A"));
    Win->BntPrintClick();
    ASSERT_TRUE(Win->Printed);
    const QString land = WaitForJob("A");
    EXPECT_EQ(PagesOf(land), 1);
    const QString png = QDir::tempPath() + QStringLiteral("/blc-print-land");
    RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("20"), QStringLiteral("-singlefile"),
                                         QStringLiteral("-png"), OutDir + QStringLiteral("/A/Brisklane_Capture.pdf"),
                                         png});
    const QImage sheet(png + QStringLiteral(".png"));
    QFile::remove(png + QStringLiteral(".png"));
    ASSERT_FALSE(sheet.isNull());
    int l = sheet.width(), t = sheet.height(), r = -1, b = -1;
    for (int y = 0; y < sheet.height(); ++y)
        for (int x = 0; x < sheet.width(); ++x)
            if (qGray(sheet.pixel(x, y)) < 128) {
                l = std::min(l, x);
                r = std::max(r, x);
                t = std::min(t, y);
                b = std::max(b, y);
            }
    ASSERT_GE(r, 0);
    EXPECT_GT(b - t, 2 * (r - l)) << "the picture turned with the page";
}

TEST_F(PrintQueueTest, SetupSurvivesOnTheSameQueueOnly)
{
    Open(Bands(300, 200, 1000));
    ChooseQueue(QStringLiteral("BLC_PDF_A"));
    QPrinter *p = TPrintWindow::CurrentPrinter();
    ASSERT_NE(p, nullptr);
    const QPageSize driverDefault = p->pageLayout().pageSize();
    const QPageSize other(driverDefault.id() == QPageSize::A5 ? QPageSize::B5 : QPageSize::A5);
    // What the setup dialog does to the printer object.
    p->setPageSize(other);
    Win->close();
    Win.reset();

    Open(Bands(300, 200, 1000));
    EXPECT_EQ(Win->Printer_List->currentText(), QStringLiteral("BLC_PDF_A"));
    EXPECT_TRUE(TPrintWindow::CurrentPrinter()->pageLayout().pageSize().isEquivalentTo(other));
    ChooseQueue(QStringLiteral("BLC_PDF_B"));
    ChooseQueue(QStringLiteral("BLC_PDF_A"));
    EXPECT_TRUE(TPrintWindow::CurrentPrinter()->pageLayout().pageSize().isEquivalentTo(driverDefault));
}

TEST_F(PrintQueueTest, LongPictureOnTheDesktopPagesAndPrints)
{
    Settings.Print_Orientation = 0;
    Open(Bands(1000, 3000, 500));
    ChooseQueue(QStringLiteral("BLC_PDF_B"));
    ASSERT_TRUE(WaitFor([&] { return Win->isActiveWindow(); }, 5000));
    const int n = Win->Layout.PageCount;
    ASSERT_GE(n, 3);
    // The page list stands right of the preview.
    ASSERT_FALSE(Win->PageList->isHidden());
    EXPECT_EQ(Win->PageList->orientation(), Qt::Vertical);
    EXPECT_GT(Win->PageList->x(), Win->GroupBox8->geometry().right());
    const QString first = QStringLiteral("页码：1  / %1").arg(n);
    EXPECT_EQ(Win->PageSN->text(), first);
    const QImage page1 = QImage(Win->PicView1->BackBuffer());

    // Page Down with the preview focused, as a user presses it.
    Win->PicView1->setFocus();
    ASSERT_TRUE(WaitFor([&] { return Win->PicView1->hasFocus(); }, 3000));
    ASSERT_TRUE(XDoTool({QStringLiteral("key"), QStringLiteral("Next")}));
    EXPECT_TRUE(WaitFor([&] { return Win->PageSN->text() == QStringLiteral("页码：2  / %1").arg(n); }, 3000))
        << Win->PageSN->text().toStdString();
    WaitFor([] { return false; }, 200);
    EXPECT_NE(Win->PicView1->BackBuffer(), page1) << "the next tile is shown";

    // The wheel over the preview: down is the next page, up the previous one.
    const QPoint c = Win->PicView1->mapToGlobal(Win->PicView1->rect().center());
    ASSERT_TRUE(XDoTool({QStringLiteral("mousemove"), QString::number(c.x()), QString::number(c.y())}));
    ASSERT_TRUE(XDoTool({QStringLiteral("click"), QStringLiteral("5")}));
    EXPECT_TRUE(WaitFor([&] { return Win->PageSN->text() == QStringLiteral("页码：3  / %1").arg(n); }, 3000))
        << Win->PageSN->text().toStdString();
    ASSERT_TRUE(XDoTool({QStringLiteral("click"), QStringLiteral("4")}));
    EXPECT_TRUE(WaitFor([&] { return Win->PageSN->text() == QStringLiteral("页码：2  / %1").arg(n); }, 3000));
    if (const char *shot = std::getenv("BLC_PRINT_SHOT"))
        RunTool(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), QString::fromUtf8(shot)});

    // 打印 by the mouse: the window closes and the queue gets the job.
    const QPoint b = Win->BntPrint->mapToGlobal(Win->BntPrint->rect().center());
    ASSERT_TRUE(XDoTool({QStringLiteral("mousemove"), QString::number(b.x()), QString::number(b.y())}));
    ASSERT_TRUE(XDoTool({QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(WaitFor([&] { return !Win->isVisible(); }, 30000));
    EXPECT_TRUE(Win->Printed);
    EXPECT_EQ(PagesOf(WaitForJob("B")), n);
}

TEST_F(PrintQueueTest, AFailedPrintSendsNothingToTheQueue)
{
    Open(Bands(300, 200, 1000));
    ChooseQueue(QStringLiteral("BLC_PDF_A"));
    // Margins that leave nothing of the page, typed with decimal commas.
    Win->Edit2->setText(QStringLiteral("9,5"));
    Win->Edit3->setText(QStringLiteral("9,5"));
    Win->BntPrintClick();
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].startsWith(TPrintWindow::kPrintFailed)) << Messages[0].toStdString();
    EXPECT_FALSE(Win->Printed);
    Win.reset();

    // A job sent after it comes out after anything sent before it on the same queue.
    {
        QPrinter marker(QPrinterInfo::printerInfo(QStringLiteral("BLC_PDF_A")), QPrinter::HighResolution);
        marker.setDocName(QStringLiteral("marker"));
        QPainter p;
        ASSERT_TRUE(p.begin(&marker));
        p.drawText(100, 100, QStringLiteral("marker"));
        ASSERT_TRUE(p.end());
    }
    ASSERT_EQ(PagesOf(WaitForJob("A", QStringLiteral("marker"))), 1) << "the queue did not print the marker";
    EXPECT_FALSE(QFileInfo::exists(OutDir + QStringLiteral("/A/Brisklane_Capture.pdf")))
        << "the failed print reached the queue";
}
