// External editors: the picture goes to another program from the user's list, and comes
// back as one undo step each time that program saves the file.
#include "editor/ImgFrame.h"
#include "editor/MainWin.h"

#include "formats/FileTypes.h"
#include "formats/PicIO.h"
#include "view/PicProc.h"
#include "view/PicView.h"
#include "shell/ExProgram.h"
#include "shell/MainPanel.h"
#include "shell/ProgramSettings.h"

#include <QApplication>
#include <QVariant>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QTimer>
#include <QToolButton>

TimgFrame::TStartProgramFunc TimgFrame::StartProgramHook;
std::function<bool(QWidget *)> TimgFrame::AddRemoveProgramsHook;

namespace {

const char kUnknownError[] = "Unknown error!";

QList<TExProgram> *Programs()
{
    return MainPanel ? &MainPanel->Store.ExPrograms : nullptr;
}

QString ProgramsText()
{
    QStringList out;
    if (const QList<TExProgram> *p = Programs())
        for (const TExProgram &e : *p)
            out << e.Name + QLatin1Char('|') + e.Path;
    return out.join(QLatin1Char('\n'));
}

// The program's small icon: the desktop theme's icon of its name, else the file's own.
QIcon SmallProgramIcon(const QString &path)
{
    const QIcon themed = QIcon::fromTheme(QFileInfo(path).completeBaseName());
    if (!themed.isNull())
        return themed;
    if (QFileInfo(path).exists())
        return QFileIconProvider().icon(QFileInfo(path));
    return {};
}

} // namespace

QString ExProgramShortcutText(int index)
{
    if (index == 0)
        return QStringLiteral("E");
    if (index >= 1 && index <= 8)
        return QStringLiteral("Alt+") + QString::number(index + 1);
    return {};
}

QIcon TimgFrame::BigProgramIcon(const QString &path)
{
    // Black around a white rounded plate holding the small icon; black is transparent.
    QImage img(42, 26, QImage::Format_ARGB32);
    img.fill(Qt::black);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, false);
        QPainterPath plate;
        plate.addRoundedRect(QRectF(10, 1, 22, 22), 3, 3);
        p.fillPath(plate, Qt::white);
        const QIcon small = SmallProgramIcon(path);
        if (!small.isNull())
            p.drawPixmap(13, 4, small.pixmap(16, 16));
    }
    for (int y = 0; y < img.height(); ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if ((row[x] & 0xFFFFFF) == 0)
                row[x] = 0;
    }
    return QIcon(QPixmap::fromImage(img));
}

int TimgFrame::GetProgramIconIndex(const QString &path)
{
    if (path.trimmed().isEmpty())
        return -1;
    if (IconCache.contains(path))
        return IconCache.value(path);
    if (!QFileInfo(path).exists())
        return -1;
    const QIcon icon = SmallProgramIcon(path);
    if (icon.isNull())
        return -1;
    ProgramIcons.push_back(icon);
    const int index = int(ProgramIcons.size()) - 1;
    IconCache.insert(path, index);
    return index;
}

void TimgFrame::SelectExternalEditor(int index)
{
    // The button's own glyph, shown again while the list is empty.
    if (!BntEditWith->property("blcGlyph").isValid())
        BntEditWith->setProperty("blcGlyph", BntEditWith->icon());
    const QList<TExProgram> *p = Programs();
    const int n = p ? int(p->size()) : 0;
    if ((index < 0 || index >= n) && n > 0)
        index = 0;
    if (index >= 0 && index < n) {
        const TExProgram &e = (*p)[index];
        BntEditWith->setText(e.Name);
        BntEditWith->setIcon(BigProgramIcon(e.Path));
        BntEditWith->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        Settings().ExProgramNo = index;
    } else {
        BntEditWith->setIcon(BntEditWith->property("blcGlyph").value<QIcon>());
        BntEditWith->setText(QStringLiteral("编辑器："));
    }
}

void TimgFrame::FillExternalMenu(QMenu *menu)
{
    menu->clear();
    const QList<TExProgram> *p = Programs();
    for (int i = 0; p && i < p->size(); ++i) {
        const TExProgram &e = (*p)[i];
        const QString key = ExProgramShortcutText(i);
        QAction *a = menu->addAction(key.isEmpty() ? e.Name : e.Name + QLatin1Char('\t') + key);
        a->setData(i);
        const int icon = GetProgramIconIndex(e.Path);
        if (icon >= 0)
            a->setIcon(ProgramIcons[size_t(icon)]);
        connect(a, &QAction::triggered, this, [this, i] { EXProgramMenuClick(i); });
    }
    menu->addSeparator();
    // The list dialog comes with the settings dialog's work.
    QAction *add = menu->addAction(QStringLiteral("添加或删除外部编辑器"));
    add->setEnabled(bool(AddRemoveProgramsHook));
    connect(add, &QAction::triggered, this, [this] { BntExProgramAddClick(); });
}

void TimgFrame::MenuExternalClick()
{
    const QString text = ProgramsText();
    if (text == ExternalMenuCache && !MenuExternal->isEmpty())
        return;
    ExternalMenuCache = text;
    FillExternalMenu(MenuExternal);
}

void TimgFrame::EditwithExternalProgram1Click()
{
    const QString text = ProgramsText();
    if (text == PopupExternalMenuCache && !EditwithExternalProgram1->isEmpty())
        return;
    PopupExternalMenuCache = text;
    FillExternalMenu(EditwithExternalProgram1);
}

void TimgFrame::BntEditWithPopup()
{
    if (EditWithMenuBuilt)
        return;
    try {
        FillExternalMenu(BntEditWithMenu);
        QList<TExProgram> *p = Programs();
        const QList<QAction *> items = BntEditWithMenu->actions();
        for (int i = 0; p && i < p->size() && i < items.size(); ++i) {
            TExProgram &e = (*p)[i];
            items[i]->setIcon(BigProgramIcon(e.Path));
            e.IconIndex = i;
        }
        EditWithMenuBuilt = true;
    } catch (...) {
    }
}

void TimgFrame::BntEditWithClick()
{
    const QList<TExProgram> *p = Programs();
    const int no = Settings().ExProgramNo;
    if (p && no >= 0 && no < p->size())
        EditWithExternalProgram(no);
    else
        BntExProgramAddClick();
}

void TimgFrame::EXProgramMenuClick(int index)
{
    const QList<TExProgram> *p = Programs();
    if (p && index >= 0 && index < p->size())
        EditWithExternalProgram(index);
}

void TimgFrame::BntExProgramAddClick()
{
    if (!AddRemoveProgramsHook)
        return;
    const bool prev = Owner_ ? Owner_->ModalDialogUp : false;
    if (Owner_)
        Owner_->ModalDialogUp = true;
    const bool confirmed = AddRemoveProgramsHook(Owner_);
    if (Owner_)
        Owner_->ModalDialogUp = prev;
    if (confirmed) {
        EditWithMenuBuilt = false;
        BntEditWithPopup();
        SelectExternalEditor(Settings().ExProgramNo);
    }
}

QString TimgFrame::ExternalEditFolder() const
{
    QString base;
    if (MainPanel)
        base = MainPanel->Store.WorkingFolderBase();
    if (base.isEmpty())
        base = QDir::tempPath();
    return QDir(base).filePath(QStringLiteral("EditWith"));
}

void TimgFrame::EditWithExternalProgram(int index)
{
    const QList<TExProgram> *p = Programs();
    if (!p || index < 0 || index >= p->size())
        return;
    SelectExternalEditor(index);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct TRestore {
        ~TRestore() { QApplication::restoreOverrideCursor(); }
    } restore;
    EditFile.clear();
    EditFileTime = 0;
    const QString folder = ExternalEditFolder();
    if (!QDir().mkpath(folder))
        return;
    const bool bmp = !MainPanel || MainPanel->Store.SupportBMP;
    const bool inPlace = MainPanel && MainPanel->Store.UseActualFileNameInExternalEditor && !FileName.isEmpty() &&
                         QFileInfo(FileName).isFile();
    QString file;
    if (inPlace) {
        file = FileName;
    } else {
        file = QDir(folder).filePath(bmp ? QStringLiteral("BrisklaneEditor.bmp") : QStringLiteral("BrisklaneEditor.png"));
        TPxBitmap copy = Pic->Bitmap();
        TPicIO io(&copy);
        io.Params.PNGCompression = 5;
        io.Params.SetDpiX(Pic->DpiX());
        io.Params.SetDpiY(Pic->DpiY());
        io.SaveToFile(file.toStdString());
        if (io.Aborting) {
            ShowMessageDialog(QString::fromUtf8(kUnknownError), QMessageBox::Critical, QMessageBox::Ok);
            return;
        }
    }
    if (!QFileInfo(file).isFile())
        return;
    EditFile = file;
    const QFileInfo info(file);
    EditFileTime = info.lastModified().toMSecsSinceEpoch();
    PendingEditTime = 0;
    // One argument, never through a shell: a name with quotes or `;` stays one name. Always
    // the absolute path: a relative name starting with "-" would reach the program as an option.
    const QString program = (*p)[index].Path;
    const QString argument = QFileInfo(file).absoluteFilePath();
    const bool started = StartProgramHook ? StartProgramHook(program, {argument})
                                          : QProcess::startDetached(program, {argument});
    if (!started) {
        EditFile.clear();
        EditFileTime = 0;
    }
}

void TimgFrame::ExTimerTimer()
{
    try {
        if (EditFileTime == 0 || EditFile.isEmpty())
            return;
        const QFileInfo info(EditFile);
        if (!info.isFile())
            return;
        const int64_t t = info.lastModified().toMSecsSinceEpoch();
        if (t == EditFileTime) {
            PendingEditTime = 0;
            return;
        }
        // An editor still writing: the file is taken once its time and size stood still
        // for a tick (a lock wait would block the window for seconds).
        if (PendingEditTime != t || PendingEditSize != info.size()) {
            PendingEditTime = t;
            PendingEditSize = info.size();
            return;
        }
        PendingEditTime = 0;
        const bool ownFile = MainPanel && MainPanel->Store.UseActualFileNameInExternalEditor && EditFile == FileName;
        TPxBitmap back;
        TPicIO io(&back);
        io.Params.JPEGApplyOrientation = true;
        io.Params.TIFFApplyOrientation = true;
        io.LoadFromFileAutoDetect(EditFile.toStdString());
        EditFileTime = t;
        if (io.Aborting || back.Empty())
            return; // the picture stays as it was
        if (ownFile) {
            Pic->Proc().ClearAllUndo();
            Pic->Proc().ClearAllRedo();
            if (MainPanel)
                MainPanel->ClipRegions.Clear();
            ClearDrawings();
        } else {
            Pic->Proc().SaveUndo("ExternalEdit");
        }
        Pic->SetBitmap(std::move(back));
        Pic->Update();
        if (ownFile) {
            ReadFileSize(FileName);
            UpdateWindowTitle();
        }
        UpdateStatusBar();
    } catch (...) {
    }
}
