// How a file gets into the editor: the open dialog, the recent-file submenu and its steps,
// files dropped on the picture, the pages of multi-page TIFF files and the file-information
// commands.
#include "editor/ImgFrame.h"
#include "editor/MainWin.h"

#include "formats/FileTypes.h"
#include "formats/PicIO.h"
#include "view/PicProc.h"
#include "view/PicView.h"
#include "shell/DropFileTarget.h"
#include "shell/KorvexUtils.h"
#include "shell/MainPanel.h"
#include "shell/ProgramSettings.h"
#include "shell/WindowUtils.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QUrl>

TimgFrame::TOpenDialogFunc TimgFrame::OpenDialogHook;

namespace {

const char kUnreadable[] = "无法识别的格式！";

const QStringList &OpenFilters()
{
    static const QStringList f{
        QStringLiteral("所有格式 (*.png *.bmp *.gif *.jpg *.jpe *.jpeg *.tif *.tiff *.pcx *.tga)"),
        QStringLiteral("BMP 格式 (*.bmp)"),
        QStringLiteral("GIF 格式 (*.gif)"),
        QStringLiteral("JPEG 格式 (*.jpg *.jpeg *.jpe)"),
        QStringLiteral("PCX 格式 (*.pcx)"),
        QStringLiteral("PNG 格式 (*.png)"),
        QStringLiteral("TGA 格式 (*.tga)"),
        QStringLiteral("TIFF 格式 (*.tif *.tiff)")};
    return f;
}

bool IsPdf(const QString &path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;
}

// The picture a file holds, read apart from the editor: a file that cannot be read
// leaves the editor's picture, name and steps as they are.
bool Readable(const QString &path)
{
    TPxBitmap probe;
    TPicIO io(&probe);
    io.LoadFromFileAutoDetect(path.toStdString());
    return !io.Aborting && io.Params.FileType != 0 && !(probe.Width() < 2 && probe.Height() < 2);
}

} // namespace

const QStringList &TimgFrame::OpenDialogFilters()
{
    return OpenFilters();
}

bool TimgFrame::ReplaceImageByFile(const QString &path, bool foreground)
{
    if (!Readable(path)) {
        if (foreground)
            BringApplicationToFront();
        ShowMessageDialog(QString::fromUtf8(kUnreadable), QMessageBox::Information, QMessageBox::Ok);
        return false;
    }
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        TPicViewLock lock(*Pic);
        Pic->Clear();
        LoadImageFile(path);
        if (MainPanel)
            MainPanel->ClipRegions.Clear();
        QApplication::restoreOverrideCursor();
    }
    UpdatePageButtons();
    if (Pic->IsEmpty()) {
        ShowMessageDialog(QString::fromUtf8(kUnreadable), QMessageBox::Information, QMessageBox::Ok);
        return false;
    }
    return true;
}

void TimgFrame::BntOpenClick()
{
    TProgramSettings &s = Settings();
    QString start = s.lastSaveAsPath;
    if (start.isEmpty() || !QFileInfo(start).isDir())
        start = GetDefaultDialogFolder();
    QString file;
    {
        const bool prev = Owner_ ? Owner_->ModalDialogUp : false;
        if (Owner_)
            Owner_->ModalDialogUp = true;
        if (OpenDialogHook) {
            file = OpenDialogHook(Owner_, start);
        } else {
            QFileDialog dlg(Owner_, QStringLiteral("打开"), QFileInfo(start).isDir() ? start : QString());
            dlg.setAcceptMode(QFileDialog::AcceptOpen);
            dlg.setFileMode(QFileDialog::ExistingFile);
            dlg.setOption(QFileDialog::DontUseNativeDialog, true);
            dlg.setNameFilters(OpenFilters());
            if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
                file = dlg.selectedFiles().first();
        }
        if (Owner_)
            Owner_->ModalDialogUp = prev;
    }
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return;
    // The edits of the picture shown are not dropped without the question.
    if (!AskSaveBeforeOpen())
        return;
    if (MainPanel)
        MainPanel->PrevForegroundWnd = 0;
    const QString folder = QFileInfo(file).absolutePath();
    if (QFileInfo(folder).isDir()) {
        s.lastSaveAsPath = folder;
        if (MainPanel && MainPanel->isVisible())
            MainPanel->update();
        ReplaceImageByFile(file, true);
    }
}

// ---- Recent files ------------------------------------------------------------------------

void TimgFrame::BuildRecentFilesMenu()
{
    const QStringList recent = MainPanel ? MainPanel->RecentFiles : QStringList();
    const TProgramSettings &s = Settings();
    const QString text = recent.join(QLatin1Char('\n'));
    MenuRecent->setVisible(s.KeepRecentFiles);
    if (text == RecentMenuCache && !RecentFilesList->isEmpty())
        return;
    RecentMenuCache = text;
    RecentFilesList->clear();
    if (!s.KeepRecentFiles)
        return;
    int marked = -1, items = 0;
    for (int j = 0; j < recent.size(); ++j) {
        if (recent[j].trimmed().isEmpty())
            continue;
        QAction *a = RecentFilesList->addAction(QString::number(items + 1) + QStringLiteral(":  ") +
                                               QFileInfo(recent[j]).fileName());
        a->setData(j);
        a->setCheckable(true);
        // Linux names are case-sensitive: the same file is the same path.
        a->setChecked(recent[j] == FileName);
        if (a->isChecked())
            marked = items;
        connect(a, &QAction::triggered, this, [this, j] { OpenRecentFileItem(j); });
        ++items;
    }
    if (items == 0) {
        QAction *none = RecentFilesList->addAction(QStringLiteral("(空)"));
        none->setData(-1);
        none->setEnabled(false);
        return;
    }
    RecentFilesList->addSeparator();
    QAction *forward = RecentFilesList->addAction(QStringLiteral("前进"));
    forward->setData(-3);
    forward->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Right));
    forward->setShortcutContext(Qt::WidgetShortcut); // the key dispatch runs the key itself
    forward->setEnabled(marked > 0);
    connect(forward, &QAction::triggered, this, [this] { OpenRecentFileItem(-3); });
    QAction *back = RecentFilesList->addAction(QStringLiteral("后退"));
    back->setData(-4);
    back->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Left));
    back->setShortcutContext(Qt::WidgetShortcut);
    back->setEnabled(marked < 0 || marked < items - 1);
    connect(back, &QAction::triggered, this, [this] { OpenRecentFileItem(-4); });
    RecentFilesList->addSeparator();
    QAction *clear = RecentFilesList->addAction(MainPanel && MainPanel->MyStringCollection
                                                    ? MainPanel->MyStringCollection->S01
                                                    : QStringLiteral("清除历史"));
    clear->setData(-1);
    connect(clear, &QAction::triggered, this, [this] { OpenRecentFileItem(-1); });
}

void TimgFrame::OpenRecentFileItem(int tag)
{
    try {
        if (tag == -3) {
            RecentFileStep(2);
            return;
        }
        if (tag == -4) {
            RecentFileStep(3);
            return;
        }
        if (tag == -1) {
            const QString ask = MainPanel && MainPanel->MyStringCollection
                                    ? MainPanel->MyStringCollection->S02
                                    : QStringLiteral("您确定要清除近期文件历史清单吗？");
            if (ShowMessageDialog(ask, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes &&
                MainPanel)
                MainPanel->ClearRecentFiles();
            return;
        }
        if (!MainPanel || tag < 0 || tag >= MainPanel->RecentFiles.size())
            return;
        const QString f = MainPanel->RecentFiles[tag];
        if (IsPdf(f)) {
            ShellOpenQuoted(Owner_, f, 1);
            return;
        }
        if (!QFileInfo(f).isFile()) {
            ShowMessageDialog(FileMissingText(f), QMessageBox::Information, QMessageBox::Ok);
            return;
        }
        if (!AskSaveBeforeOpen())
            return;
        Settings().lastSaveAsPath = QFileInfo(f).absolutePath();
        if (MainPanel->isVisible())
            MainPanel->update();
        ReplaceImageByFile(f, true);
    } catch (...) {
    }
}

QString TimgFrame::RecentStepCandidate(int step) const
{
    if (!MainPanel || !Settings().KeepRecentFiles)
        return {};
    const QStringList &r = MainPanel->RecentFiles;
    const int k = int(r.indexOf(FileName));
    auto usable = [](const QString &f) { return !f.isEmpty() && !IsPdf(f) && QFileInfo(f).isFile(); };
    if (step == 2) {
        for (int i = k - 1; i >= 0; --i)
            if (usable(r[i]))
                return r[i];
    } else if (step == 3) {
        for (int i = k + 1; i < r.size(); ++i)
            if (usable(r[i]))
                return r[i];
    }
    return {};
}

void TimgFrame::RecentFileStep(int step)
{
    const QString f = RecentStepCandidate(step);
    if (f.isEmpty() || f == FileName || !AskSaveBeforeOpen())
        return;
    ReplaceImageByFile(f, false);
}

// ---- Drops on the picture -----------------------------------------------------------------

void TimgFrame::AttachDropTarget()
{
    if (DropFileTarget)
        return;
    DropFileTarget = new TDropFileTarget(this);
    DropFileTarget->Dragtypes = dtCopy;
    DropFileTarget->GetDataOnEnter = true;
    auto effect = [this](TDropTargetEvent &e) {
        const QString f = DropFileTarget->Files.value(0);
        const QString ext = QLatin1Char('.') + QFileInfo(f).suffix().toUpper();
        const bool image = MainPanel ? MainPanel->ImageExts.contains(ext) : DroppableImageExt(ext);
        e.Effect = QFileInfo(f).isFile() && (ext == QLatin1String(".PDF") || image) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    };
    DropFileTarget->OnEnter = effect;
    DropFileTarget->OnDragOver = effect;
    DropFileTarget->OnDrop = [this](TDropTargetEvent &) {
        try {
            const QString f = DropFileTarget->Files.value(0);
            if (!QFileInfo(f).isFile())
                return;
            if (MainPanel)
                MainPanel->PrevForegroundWnd = 0;
            if (IsPdf(f)) {
                ShellOpenQuoted(Owner_, f, 1);
                return;
            }
            if (QFileInfo(QFileInfo(f).absolutePath()).isDir() && AskSaveBeforeOpen()) {
                Settings().lastSaveAsPath = QFileInfo(f).absolutePath();
                if (MainPanel && MainPanel->isVisible())
                    MainPanel->update();
                if (ReplaceImageByFile(f, true))
                    BringApplicationToFront();
            }
        } catch (...) {
        }
    };
    DropFileTarget->Register(Pic->viewport());
}

bool TimgFrame::DroppableImageExt(const QString &upperExtWithDot)
{
    static const QStringList exts{QStringLiteral(".JPG"), QStringLiteral(".JPE"), QStringLiteral(".JPEG"),
                                  QStringLiteral(".BMP"), QStringLiteral(".GIF"), QStringLiteral(".TIF"),
                                  QStringLiteral(".TIFF"), QStringLiteral(".PNG"), QStringLiteral(".PCX"),
                                  QStringLiteral(".TGA")};
    return exts.contains(upperExtWithDot);
}

// ---- Pages ---------------------------------------------------------------------------------

bool TimgFrame::Paged() const
{
    const TIOParams &p = Pic->GetIO().Params;
    return p.FileType == pxftTIFF && p.TIFFImageCount > 1;
}

void TimgFrame::UpdatePageButtons()
{
    const bool paged = Paged();
    if (BntPrevPage->isVisibleTo(TbToolbar1) != paged) {
        BntPrevPage->setVisible(paged);
        BntNextPage->setVisible(paged);
    }
    if (paged) {
        const TIOParams &p = Pic->GetIO().Params;
        BntPrevPage->setEnabled(p.TIFFImageIndex > 0);
        BntNextPage->setEnabled(p.TIFFImageIndex < p.TIFFImageCount - 1);
    }
    Pic->Repaint();
}

void TimgFrame::TurnPage(int delta)
{
    if (!Paged() || !QFileInfo(FileName).isFile())
        return;
    TIOParams &p = Pic->GetIO().Params;
    const int target = p.TIFFImageIndex + delta;
    if (target < 0 || target >= p.TIFFImageCount)
        return;
    // A page change drops the edits of the page shown: asked first.
    if (!AskSaveBeforeOpen())
        return;
    p.SetImageIndex(target);
    p.JPEGScale = 1;
    p.JPEGApplyOrientation = true;
    p.TIFFApplyOrientation = true;
    Pic->Proc().ClearAllUndo();
    Pic->Proc().ClearAllRedo();
    if (MainPanel)
        MainPanel->ClipRegions.Clear();
    ClearDrawings();
    TPicIO &io = Pic->GetIO();
    io.Aborting = false;
    io.LoadFromFileTIFF(FileName.toStdString());
    UpdatePageButtons();
    UpdateStatusBar();
}

void TimgFrame::BntNextPageClick()
{
    TurnPage(1);
}

void TimgFrame::BntPrevPageClick()
{
    TurnPage(-1);
}

void TimgFrame::PicDrawBackBuffer(QImage *buffer)
{
    if (!buffer || !Paged())
        return;
    const TIOParams &p = Pic->GetIO().Params;
    QPainter painter(buffer);
    QFont f(QStringLiteral("Verdana"));
    f.setPointSize(10);
    f.setBold(true);
    f.setStyleHint(QFont::SansSerif); // fontconfig's nearest bold sans where Verdana is missing
    painter.setFont(f);
    painter.setPen(Qt::red);
    const QString text = FormatPlaceholders(QStringLiteral("页码：%1% / %2%"), QString::number(p.TIFFImageIndex + 1),
                                            QString::number(p.TIFFImageCount), QString());
    painter.drawText(QPoint(9, 2 + painter.fontMetrics().ascent()), text);
}

// ---- File information -------------------------------------------------------------------------

void TimgFrame::MenuFilePropertiesClick()
{
    try {
        if (FileName.isEmpty())
            return;
        if (!QFileInfo(FileName).isFile()) {
            ShowMessageDialog(FileMissingText(FileName), QMessageBox::Information, QMessageBox::Ok);
            return;
        }
        QDBusMessage m = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItemProperties"));
        m << QStringList{QUrl::fromLocalFile(QFileInfo(FileName).absoluteFilePath()).toString()} << QString();
        const QDBusMessage reply = QDBusConnection::sessionBus().call(m, QDBus::Block, 3000);
        // Without a file manager that shows properties, the file in its folder.
        if (reply.type() != QDBusMessage::ReplyMessage)
            ShowInFolderOrTell(FileName, QString::fromUtf8(kNoPropertiesText));
    } catch (...) {
    }
}
