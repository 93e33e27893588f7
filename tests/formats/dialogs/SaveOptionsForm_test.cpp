// The save-options dialog offscreen: debouncing, the page rules, the parameters it leaves
// alone until OK, the hold button and the hand-over with the full-screen comparison.
#include "formats/dialogs/SaveOptionsForm.h"

#include "formats/GifLzw.h"
#include "formats/LzwHooks.h"
#include "formats/PicIO.h"
#include "formats/TiffLzw.h"
#include "formats/dialogs/MyFullPreview.h"
#include "formats/dialogs/PreviewPair.h"
#include "formats/io_tools.h"
#include "view/PicView.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>

namespace {

void Pump(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

// The option fields the dialog can touch, and the file type.
std::string Snapshot(const TIOParams &p)
{
    char buf[512];
    std::snprintf(buf, sizeof buf, "%d %d %d %d %d %d %d | %d %d %d %d | %d %d %d %d %d %d %d %d %d %d",
                  p.JPEGQuality, p.JPEGColorSpace, p.JPEGChromaSubsampling, p.JPEGOptimalHuffman, p.JPEGProgressive,
                  p.BitsPerSample, p.SamplesPerPixel, p.TIFFCompression, p.TIFFPhotometric, p.TIFFImageIndex,
                  p.GIFInterlaced, p.BMPCompression, p.PCXCompression, p.PNGInterlaced, p.PNGFilter, p.PNGCompression,
                  p.TGACompressed, int(p.FileType), p.GIFImageIndex, int(p.TIFFImageCount), int(p.EXIFPresent));
    return buf + p.FileName;
}

class SaveOptionsDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        DefaultGIFLZWDecoder() = GIFLZWDecode;
        DefaultGIFLZWEncoder() = GIFLZWEncode;
        DefaultTIFFLZWDecoder() = TIFFLZWStripDecode;
        DefaultTIFFLZWEncoder() = TIFFLZWStripEncode;
        Bmp = iotest::Picture(300, 200);
        IO = std::make_unique<TPicIO>(&Bmp);
    }
    // A dialog on the page of `type`, shown and activated, with its first trial done.
    std::unique_ptr<TSaveOptionsForm> Open(TPxFileType type)
    {
        IO->Params.FileType = type;
        auto f = std::make_unique<TSaveOptionsForm>(nullptr, *IO);
        EXPECT_TRUE(f->SelectPages(2));
        f->resize(773, 538);
        f->show();
        for (int i = 0; i < 200 && !f->Activated; ++i)
            Pump(5);
        EXPECT_TRUE(f->Activated);
        f->WaitForTrial();
        return f;
    }

    TPxBitmap Bmp;
    std::unique_ptr<TPicIO> IO;
};

} // namespace

TEST_F(SaveOptionsDialog, OpensOnThePageOfTheFileTypeWithATrialDone)
{
    auto f = Open(pxftPNG);
    EXPECT_EQ(f->ActivePage(), TSaveOptionsPage::PNG);
    EXPECT_TRUE(f->PageControl1->isTabVisible(int(TSaveOptionsPage::PNG)));
    EXPECT_FALSE(f->PageControl1->isTabVisible(int(TSaveOptionsPage::JPEG)));
    EXPECT_GT(f->NewSize, 0);
    EXPECT_EQ(f->SizeAfter->text(), FormatFileSize(f->NewSize));
    EXPECT_EQ(f->SizeBefore->text(), QStringLiteral("N/A")); // no file behind the picture
    EXPECT_EQ(f->Pic2->ImageWidth(), 300);
    EXPECT_EQ(f->ComboBox7->count(), 4); // the 32-bit BMP item goes at activation
    f->reject();
}

TEST_F(SaveOptionsDialog, QualityTypedBelowFiveSchedulesNothingFiftyWaitsASecond)
{
    auto f = Open(pxftJPEG);
    f->Edit22->setValue(3);
    EXPECT_FALSE(f->UpdateTimer->isActive());
    EXPECT_EQ(f->TrackBar13->value(), 3);
    f->Edit22->setValue(50);
    EXPECT_TRUE(f->UpdateTimer->isActive());
    EXPECT_EQ(f->UpdateTimer->interval(), 1000);
    // Another choice arms the short delay.
    f->CheckBox3->setChecked(!f->CheckBox3->isChecked());
    EXPECT_TRUE(f->UpdateTimer->isActive());
    EXPECT_EQ(f->UpdateTimer->interval(), 50);
    f->WaitForTrial();
    EXPECT_FALSE(f->UpdateTimer->isActive());
    f->reject();
}

TEST_F(SaveOptionsDialog, Group4DisablesColoursAndPhotometric)
{
    auto f = Open(pxftTIFF);
    const int g4 = f->ComboBox2->findText(QStringLiteral("G4FAX"));
    ASSERT_GE(g4, 0);
    f->ComboBox2->setCurrentIndex(g4);
    EXPECT_FALSE(f->ComboBox4->isEnabled());
    EXPECT_FALSE(f->ComboBox3->isEnabled());
    f->ComboBox2->setCurrentIndex(f->ComboBox2->findText(QStringLiteral("LZW")));
    EXPECT_TRUE(f->ComboBox4->isEnabled());
    f->ComboBox4->setCurrentIndex(tc16);
    EXPECT_EQ(f->ComboBox3->currentText(), QStringLiteral("RGB调色板"));
    f->reject();
}

TEST_F(SaveOptionsDialog, AMultiPageTiffShowsNoNewSize)
{
    IO->Params.TIFFImageCount = 3;
    auto f = Open(pxftTIFF);
    EXPECT_GT(f->NewSize, 0);
    EXPECT_EQ(f->SizeAfter->text(), QStringLiteral("N/A"));
    f->reject();
}

TEST_F(SaveOptionsDialog, ParametersStayUntouchedUntilOk)
{
    IO->Params.JPEGQuality = 66;
    IO->Params.FileName = "/nowhere/pic.bmp";
    const std::string before = Snapshot(IO->Params);
    {
        auto f = Open(pxftJPEG);
        const std::string opened = Snapshot(IO->Params);
        for (int q : {10, 40, 95}) {
            f->TrackBar13->setValue(q);
            f->UpdatePreview();
        }
        f->ComboBox13->setCurrentIndex(1);
        f->WaitForTrial();
        EXPECT_EQ(Snapshot(IO->Params), opened);
        f->reject();
        EXPECT_EQ(Snapshot(IO->Params), opened);
    }
    // OK writes the page and the file type.
    auto f = Open(pxftJPEG);
    f->TrackBar13->setValue(42);
    f->Button1Click();
    EXPECT_EQ(IO->Params.JPEGQuality, 42);
    EXPECT_EQ(IO->Params.FileType, pxftJPEG);
    EXPECT_NE(Snapshot(IO->Params), before);
}

TEST_F(SaveOptionsDialog, AFailedTrialShowsNotAvailableAndKeepsTheLastPicture)
{
    auto f = Open(pxftGIF);
    ASSERT_EQ(f->Pic2->ImageWidth(), 300);
    DefaultGIFLZWEncoder() = nullptr; // no coder: the GIF writer must fail
    IO->Params.GIFLZWEncoder = nullptr;
    f->CheckBox5->setChecked(true);
    f->WaitForTrial();
    EXPECT_EQ(f->SizeAfter->text(), QStringLiteral("N/A"));
    EXPECT_EQ(f->Pic2->ImageWidth(), 300);
    f->reject();
}

TEST_F(SaveOptionsDialog, HoldLaysTheResultOverTheLeftView)
{
    auto f = Open(pxftGIF);
    f->ComboBox5->setCurrentIndex(0); // black and white: clearly unlike the source
    emit f->BntOverPreview->pressed();
    EXPECT_TRUE(f->Pic3->isVisible());
    EXPECT_EQ(f->Label1->text(), QStringLiteral("调整后"));
    ASSERT_EQ(f->Pic3->ImageWidth(), f->Pic2->ImageWidth());
    for (int y = 0; y < f->Pic2->ImageHeight(); y += 17)
        for (int x = 0; x < f->Pic2->ImageWidth(); x += 13)
            ASSERT_EQ(f->Pic3->Bitmap().GetPixel(x, y), f->Pic2->Bitmap().GetPixel(x, y));
    EXPECT_EQ(f->Pic3->Zoom(), f->Pic2->Zoom());
    EXPECT_EQ(f->BntOverPreview->toolTip(), QString());
    emit f->BntOverPreview->released();
    EXPECT_FALSE(f->Pic3->isVisible());
    EXPECT_EQ(f->Label1->text(), QStringLiteral("调整前"));
    f->reject();
}

TEST_F(SaveOptionsDialog, ComparisonTakesAndGivesBackZoomAndCentre)
{
    Bmp = iotest::Picture(1600, 1200);
    IO = std::make_unique<TPicIO>(&Bmp);
    auto f = Open(pxftPNG);
    f->Pic1->SetZoom(50);
    const struct {
        double set, back;
    } cases[] = {{250, 250}, {60, 100}};
    for (const auto &c : cases) {
        double seenZoom = 0, px = 0, py = 0;
        QTimer::singleShot(300, [&] {
            auto *fp = qobject_cast<TMyFullPreview *>(QApplication::activeModalWidget());
            if (!fp) {
                ADD_FAILURE() << "no modal comparison";
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (auto *d = qobject_cast<TMyFullPreview *>(w))
                        d->reject();
                return;
            }
            seenZoom = fp->Pic1->Zoom();
            EXPECT_EQ(fp->Pic1->ImageWidth(), 1600); // the pictures moved over
            fp->Pic1->SetZoom(c.set);
            EXPECT_EQ(fp->Pic2->Zoom(), c.set); // the right view follows
            TPreviewPair::CentrePoint(*fp->Pic1, px, py);
            fp->accept();
        });
        f->BntLargePreview1Click();
        EXPECT_EQ(seenZoom, 100) << "opened at 50 %";
        EXPECT_EQ(f->Pic1->Zoom(), c.back);
        EXPECT_EQ(f->Pic2->Zoom(), c.back);
        EXPECT_EQ(f->Pic1->ImageWidth(), 1600); // and back
        double cx = 0, cy = 0;
        TPreviewPair::CentrePoint(*f->Pic1, cx, cy);
        if (c.back == c.set) {
            EXPECT_NEAR(cx, px, 2.0);
            EXPECT_NEAR(cy, py, 2.0);
        }
        f->Pic1->SetZoom(50);
    }
    f->reject();
}

TEST_F(SaveOptionsDialog, TipsButtonsAndPagesNeverOverlap)
{
    // Every page, in both sizes of the options command, and with a font a size larger than
    // the desktop's.
    const TPxFileType types[] = {pxftJPEG, pxftTIFF, pxftGIF, pxftBMP, pxftPCX, pxftPNG, pxftTGA};
    for (int larger : {0, 2})
    for (bool simplified : {true, false}) {
        for (TPxFileType type : types) {
            SCOPED_TRACE(std::to_string(int(type)) + (simplified ? " simplified" : " full") + " +" +
                         std::to_string(larger));
            IO->Params.FileType = type;
            TSaveOptionsForm f(nullptr, *IO);
            if (larger) {
                QFont font = f.font();
                font.setPointSizeF(font.pointSizeF() + larger);
                f.setFont(font);
            }
            ASSERT_TRUE(f.SelectPages(2));
            // Sized as the options command sizes it.
            if (simplified)
                f.ApplySimplifiedSizing();
            else
                f.setFixedSize(773, 538);
            f.show();
            for (int i = 0; i < 200 && !f.Activated; ++i)
                Pump(5);
            f.WaitForTrial();
            QApplication::processEvents();
            const QRect tips = f.Tips->geometry();
            // The tip's text is drawn whole inside its label.
            const QRect text = f.Tips->fontMetrics().boundingRect(QRect(0, 0, tips.width(), 10000),
                                                                 int(f.Tips->alignment()) | Qt::TextWordWrap,
                                                                 f.Tips->text());
            EXPECT_LE(text.width(), tips.width());
            EXPECT_LE(text.height(), tips.height());
            const int textRight = tips.left() + text.width();
            const QRect page = f.PageControl1->geometry();
            EXPECT_FALSE(page.intersects(tips));
            for (QPushButton *b : {f.Button1, f.Button2, f.BntReset, f.BntLargePreview1}) {
                EXPECT_GE(b->geometry().left() - textRight, 6) << b->text().toStdString();
                EXPECT_FALSE(b->geometry().intersects(page)) << b->text().toStdString();
                EXPECT_TRUE(f.rect().contains(b->geometry())) << b->text().toStdString();
                EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
            }
            EXPECT_TRUE(f.rect().contains(tips));
            EXPECT_TRUE(f.rect().contains(page));
            f.reject();
        }
    }
}

namespace {

// A key typed while `w` has the focus, as the window system delivers it (up the parents
// until someone takes it).
void Type(QWidget *w, int key)
{
    w->setFocus();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

} // namespace

TEST_F(SaveOptionsDialog, EscAndEnterInAPreviewCloseTheDialog)
{
    // The previews take their zoom keys; Esc and Enter belong to the dialog.
    const struct {
        int key;
        int result;
    } cases[] = {{Qt::Key_Escape, QDialog::Rejected}, {Qt::Key_Return, QDialog::Accepted}};
    for (const auto &c : cases) {
        auto f = Open(pxftPNG);
        f->activateWindow();
        Type(f->Pic1, Qt::Key_A); // a zoom key stays with the views
        EXPECT_TRUE(f->isVisible());
        Type(f->Pic1, c.key);
        EXPECT_FALSE(f->isVisible()) << "key " << c.key;
        EXPECT_EQ(f->result(), c.result) << "key " << c.key;
    }
}

TEST_F(SaveOptionsDialog, EscInTheComparisonClosesIt)
{
    auto f = Open(pxftPNG);
    bool closedByEsc = false;
    QTimer::singleShot(300, [&] {
        auto *fp = qobject_cast<TMyFullPreview *>(QApplication::activeModalWidget());
        if (!fp) {
            ADD_FAILURE() << "no modal comparison";
            return;
        }
        Type(fp->Pic1, Qt::Key_Escape);
        closedByEsc = !fp->isVisible();
        if (!closedByEsc)
            fp->reject();
    });
    f->BntLargePreview1Click();
    EXPECT_TRUE(closedByEsc);
    f->reject();
}
