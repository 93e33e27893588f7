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

namespace {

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
};

template <typename T> T *Visible()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<T *>(w); d && d->isVisible())
            return d;
    return nullptr;
}

} // namespace

TEST_F(SaveOptionsButton, JpegPageQualityReachesTheSavedFile)
{
    const QString target = Dir.filePath(QStringLiteral("chosen.jpg"));
    bool pageWasJpeg = false, buttonSeen = false;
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
        QPushButton *options = nullptr;
        for (QPushButton *b : d->findChildren<QPushButton *>())
            if (b->text() == QStringLiteral("选项"))
                options = b;
        buttonSeen = options && options->isEnabled();
        if (options) {
            // The options dialog runs modally inside the click: answer it from a timer.
            QTimer::singleShot(300, [&] {
                TSaveOptionsForm *f = Visible<TSaveOptionsForm>();
                ASSERT_NE(f, nullptr);
                for (int i = 0; i < 100 && !f->Activated; ++i)
                    QApplication::processEvents(QEventLoop::AllEvents, 10);
                pageWasJpeg = f->ActivePage() == TSaveOptionsPage::JPEG &&
                              f->PageControl1->isTabVisible(int(TSaveOptionsPage::JPEG));
                f->TrackBar13->setValue(37);
                f->Button1Click();
            });
            options->click();
        }
        // The chooser selects the suggested file again once its folder is listed: let that
        // happen, then type the name and accept with no event in between.
        for (int wait = 0; wait < 10; ++wait)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        if (auto *edit = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            edit->setText(target);
        else
            d->selectFile(target);
        static_cast<QDialog *>(d)->accept();
    });
    poll.start(20);
    Frame->BntSaveClick(nullptr);
    poll.stop();
    ASSERT_TRUE(buttonSeen);
    EXPECT_TRUE(pageWasJpeg);
    ASSERT_TRUE(Frame->SaveSucceeded);
    EXPECT_EQ(EstimateJPEGFileQuality(target.toStdString()), 37);
    QProcess p;
    p.start(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%Q"), target});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), QStringLiteral("37"));
}
