// The save dialog's "选项" button: the chosen type's page of the save-options dialog, and
// the save that follows written with the options accepted there.
#include "EditorFixture.h"

#include "formats/PicIO.h"
#include "formats/dialogs/SaveOptionsForm.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>

#include <cstring>
#include <functional>

namespace {

template <typename T> T *Visible()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<T *>(w); d && d->isVisible())
            return d;
    return nullptr;
}

class SaveOptionsButton : public EditorFixture {
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        TimgFrame::SaveDialogHook = nullptr; // the real chooser
        Settings.AutoCloseEditor = false;
        Settings.lastSaveAsPath = Dir.path();
        Settings.NewImageSaveFormat = QStringLiteral(".jpg");
        Settings.FilenameTemplate = QStringLiteral("cap");
        ShowAt(800, 600);
        Frame->Pic->SetBitmap(Picture(120, 90));
    }

    // The save command with the real chooser: once the chooser is up, its "选项" button is
    // clicked and `options` answers the save-options dialog (once it is active), then
    // `chooser` answers the chooser. True when the button was there and enabled.
    bool SaveThroughOptions(const std::function<void(TSaveOptionsForm &)> &options,
                            const std::function<void(QFileDialog &)> &chooser)
    {
        bool buttonSeen = false;
        int tries = 0;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (++tries > 400) {
                poll.stop();
                ADD_FAILURE() << "the chooser never came up";
                return;
            }
            QFileDialog *d = Visible<QFileDialog>();
            if (!d || Visible<TSaveOptionsForm>())
                return;
            poll.stop();
            QPushButton *button = nullptr;
            for (QPushButton *b : d->findChildren<QPushButton *>())
                if (b->text() == QStringLiteral("选项"))
                    button = b;
            buttonSeen = button && button->isEnabled();
            if (button) {
                // The options dialog runs modally inside the click: answer it from a timer.
                QTimer::singleShot(300, [&] {
                    TSaveOptionsForm *f = Visible<TSaveOptionsForm>();
                    if (!f) {
                        ADD_FAILURE() << "the options dialog never came up";
                        return;
                    }
                    for (int i = 0; i < 100 && !f->Activated; ++i)
                        QApplication::processEvents(QEventLoop::AllEvents, 10);
                    options(*f);
                });
                button->click();
            }
            chooser(*d);
        });
        poll.start(20);
        Frame->BntSaveClick(nullptr);
        poll.stop();
        return buttonSeen;
    }
};

} // namespace

TEST_F(SaveOptionsButton, JpegPageQualityReachesTheSavedFile)
{
    const QString target = Dir.filePath(QStringLiteral("chosen.jpg"));
    bool pageWasJpeg = false;
    const bool buttonSeen = SaveThroughOptions(
        [&](TSaveOptionsForm &f) {
            pageWasJpeg = f.ActivePage() == TSaveOptionsPage::JPEG &&
                          f.PageControl1->isTabVisible(int(TSaveOptionsPage::JPEG));
            f.TrackBar13->setValue(37);
            f.Button1Click();
        },
        [&](QFileDialog &d) {
            // The chooser selects the suggested file again once its folder is listed: let that
            // happen, then type the name and accept with no event in between.
            for (int wait = 0; wait < 10; ++wait)
                QApplication::processEvents(QEventLoop::AllEvents, 20);
            if (auto *edit = d.findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                edit->setText(target);
            else
                d.selectFile(target);
            static_cast<QDialog &>(d).accept();
        });
    ASSERT_TRUE(buttonSeen);
    EXPECT_TRUE(pageWasJpeg);
    ASSERT_TRUE(Frame->SaveSucceeded);
    EXPECT_EQ(EstimateJPEGFileQuality(target.toStdString()), 37);
    QProcess p;
    p.start(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%Q"), target});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), QStringLiteral("37"));
}

namespace {

// Pictures in every format the editor may hold, each with something the 24-bit copy the
// options dialog reads would lose.
TPxBitmap OptionsPicture(TPxPixelFormat f, bool alpha)
{
    TPxBitmap b(40, 30, f);
    if (f == px8pal)
        for (int i = 0; i < 256; ++i)
            b.Palette.push_back(PxRGB(uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            uint8_t *p = b.Scanline(y);
            switch (f) {
            case px1bit:
                if ((x + y) % 3 == 0)
                    p[x >> 3] &= uint8_t(~(0x80 >> (x & 7)));
                break;
            case px8pal:
            case px8gray: p[x] = uint8_t(x * 6 + y); break;
            case px16gray: {
                const uint16_t v = uint16_t(x * 1601 + y * 37);
                std::memcpy(p + 2 * x, &v, 2);
                break;
            }
            default: b.Row24(y)[x] = PxRGB(uint8_t(x * 6), uint8_t(y * 8), uint8_t(x + y)); break;
            }
        }
    if (alpha) {
        TPxMask &m = b.AlphaChannel(255);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                m.At(x, y) = uint8_t(x * 6);
        m.Full = false;
    }
    return b;
}

bool SameBytes(const TPxBitmap &a, const TPxBitmap &b)
{
    if (a.PixelFormat() != b.PixelFormat() || a.Width() != b.Width() || a.Height() != b.Height() ||
        a.Palette != b.Palette || a.HasAlphaChannel() != b.HasAlphaChannel())
        return false;
    const size_t row = (size_t(a.Width()) * size_t(PxBitsPerPixel(a.PixelFormat())) + 7) / 8;
    for (int y = 0; y < a.Height(); ++y)
        if (std::memcmp(a.Scanline(y), b.Scanline(y), row) != 0)
            return false;
    return !a.HasAlphaChannel() || a.AlphaChannelPtr()->Data == b.AlphaChannelPtr()->Data;
}

} // namespace

// The options dialog reads a copy: cancelling it (and then the chooser) leaves the editor's
// picture byte for byte as it was, in its own format and with its alpha, and adds no step.
TEST_F(SaveOptionsButton, CancelledOptionsLeaveThePictureAsItWas)
{
    Settings.NewImageSaveFormat = QStringLiteral(".png");
    struct TCase {
        const char *Name;
        TPxPixelFormat Format;
        bool Alpha;
    } cases[] = {{"24-bit with alpha", px24bit, true}, {"palette with alpha", px8pal, true},
                 {"grey", px8gray, false},           {"16-bit grey", px16gray, false},
                 {"black and white", px1bit, false}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        Frame->Pic->SetBitmap(OptionsPicture(c.Format, c.Alpha));
        const TPxBitmap before = Frame->Pic->Bitmap();
        ASSERT_EQ(before.PixelFormat(), c.Format);
        const int steps = Frame->Pic->Proc().UndoCount();
        const bool changed = Frame->ImageChanged();
        bool dialogSeen = false;
        EXPECT_TRUE(SaveThroughOptions(
            [&](TSaveOptionsForm &f) {
                dialogSeen = f.ActivePage() == TSaveOptionsPage::PNG;
                f.reject(); // 取消
            },
            [](QFileDialog &d) { static_cast<QDialog &>(d).reject(); }));
        EXPECT_TRUE(dialogSeen);
        EXPECT_FALSE(Frame->SaveSucceeded);
        EXPECT_TRUE(SameBytes(Frame->Pic->Bitmap(), before));
        EXPECT_EQ(Frame->Pic->Proc().UndoCount(), steps);
        EXPECT_EQ(Frame->ImageChanged(), changed);
    }
}
