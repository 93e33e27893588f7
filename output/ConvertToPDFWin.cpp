#include "output/ConvertToPDFWin.h"

#include "capture/AutoFileName.h"
#include "editor/MainWin.h"
#include "formats/IOParams.h"
#include "formats/PicIO.h"
#include "formats/dialogs/PDFOptionsWin.h"
#include "platform/bitmap/qt/PxBitmapQt.h"
#include "view/PicThumbView.h"
#include "view/PicView.h"
#include "shell/DropFileTarget.h"
#include "shell/ForegroundKeeper.h"
#include "shell/KorvexUtils.h"
#include "shell/MainPanel.h"
#include "shell/ProgramSettings.h"
#include "shell/WindowUtils.h"

#include <QApplication>
#include <QCollator>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <cmath>

const QString TConvertToPDFWin::kCaption = QStringLiteral("转换图像为单一 PDF 文件");
const QString TConvertToPDFWin::kAddFirst = QStringLiteral("请先添加图像！");
const QString TConvertToPDFWin::kSaveFailed = QStringLiteral("保存文件失败！它可能是只读的或正被其它程序使用。");
const QString TConvertToPDFWin::kOpenFolder = QStringLiteral("在资源管理器中打开输出文件夹");
TConvertToPDFWin::TMessageFunc TConvertToPDFWin::MessageHook;
std::function<QStringList(const QString &)> TConvertToPDFWin::OpenFilesHook;
std::function<QString(const QString &)> TConvertToPDFWin::SaveFileHook;

namespace {

void Pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Loads a file by its content into `bmp`; false when nothing could be read.
bool LoadPicture(const QString &file, TPxBitmap &bmp, TIOParams *into = nullptr)
{
    TPicIO io(&bmp);
    io.Params.JPEGApplyOrientation = true;
    io.Params.TIFFApplyOrientation = true;
    io.Aborting = false;
    try {
        io.LoadFromFileAutoDetect(file.toStdString());
    } catch (...) {
        return false;
    }
    if (into) {
        into->SetDpiX(io.Params.DpiX);
        into->SetDpiY(io.Params.DpiY);
    }
    return !io.Aborting && !bmp.Empty();
}

void OptionsFromSettings(TIOParams &p, const TProgramSettings &s)
{
    p.PDFQuality = s.PDF_Korvex_Quality;
    p.PDFGray = s.PDF_Korvex_Gray;
    p.PDFPageSize = s.PDF_Korvex_PageSize;
    p.PDFPageCentered = s.PDF_Korvex_PageCentered;
    p.PDFMarginTop = s.PDF_Korvex_Top;
    p.PDFMarginBottom = s.PDF_Korvex_Bottom;
    p.PDFMarginLeft = s.PDF_Korvex_Left;
    p.PDFMarginRight = s.PDF_Korvex_Right;
    p.PDFLandscape = s.PDF_Korvex_Landscape;
    p.PDFShowPageNumber = s.PDF_Korvex_ShowPageN;
    p.PDFShowDate = s.PDF_Korvex_ShowDate;
    p.PDFShowTime = s.PDF_Korvex_ShowTime;
}

void OptionsToSettings(const TIOParams &p, TProgramSettings &s)
{
    s.PDF_Korvex_Quality = p.PDFQuality;
    s.PDF_Korvex_Gray = p.PDFGray;
    s.PDF_Korvex_PageSize = p.PDFPageSize;
    s.PDF_Korvex_PageCentered = p.PDFPageCentered;
    s.PDF_Korvex_Top = p.PDFMarginTop;
    s.PDF_Korvex_Bottom = p.PDFMarginBottom;
    s.PDF_Korvex_Left = p.PDFMarginLeft;
    s.PDF_Korvex_Right = p.PDFMarginRight;
    s.PDF_Korvex_Landscape = p.PDFLandscape;
    s.PDF_Korvex_ShowPageN = p.PDFShowPageNumber;
    s.PDF_Korvex_ShowDate = p.PDFShowDate;
    s.PDF_Korvex_ShowTime = p.PDFShowTime;
}

QString StartFolder(const TProgramSettings &s)
{
    const QString f = QFileInfo(s.lastSaveAsPath).isDir() ? s.lastSaveAsPath : GetDefaultDialogFolder();
    return AddTrailingBackslash(f);
}

} // namespace

int ConverterWindowWidth(int monitorWidth)
{
    if (monitorWidth > 1024)
        return std::min(int(std::nearbyint(monitorWidth * 4.0 / 5)), 1200);
    if (monitorWidth == 1024)
        return 874;
    return monitorWidth - 50;
}

const QString &ConverterOpenFilter()
{
    static const QString f = QStringLiteral(
        "所有格式|*.png;*.bmp;*.gif;*.jpg;*.jpe;*.jpeg;*.tif;*.tiff;*.pcx;*.tga|BMP 格式 (*.bmp)|*.bmp|GIF 格式 "
        "(*.gif)|*.gif|JPEG 格式 (*.jpg;*.jpeg;*.jpe)|*.jpg;*.jpeg;*.jpe|PCX 格式 (*.pcx)|*.pcx|PNG 格式 "
        "(*.png)|*.png|TGA 格式 (*.tga)|*.tga|TIFF 格式 (*.tif;*.tiff)|*.tif;*.tiff");
    return f;
}

bool ConverterTakesFile(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix();
    if (suffix.isEmpty())
        return false;
    return ConverterOpenFilter().toUpper().contains(QLatin1Char('.') + suffix.toUpper());
}

TConvertToPDFWin::TConvertToPDFWin(TProgramSettings &settings, QWidget *parent) : QDialog(parent), Settings_(&settings)
{
    setWindowTitle(kCaption);
    setFont(QFont(QStringLiteral("Tahoma")));
    GroupBox1 = new QGroupBox(this);
    MView = new TPicThumbView(GroupBox1);
    MView->SetThumbSize(170, 150);
    MView->SetThumbFilter(rfLanczos1);
    MView->SetThumbBorders(5, 3);
    MView->SetTextRoom(5, 30);
    MView->SetBackgroundColor(Qt::white);
    MView->SetThumbBackgroundColor(QColor(226, 226, 226));
    MView->SetBorderColor(QColor(226, 226, 226));
    MView->SetSelectionColor(QColor(49, 106, 197));
    MView->SetMultiSelect(true);
    connect(MView, &TPicThumbView::OnImageDblClick, this, [this](int) { BntEditClick(); });
    connect(MView, &TPicThumbView::OnImageSelect, this, [this](int) { UpdateCaption(); });

    auto button = [this](const QString &text, std::function<void()> run) {
        auto *b = new QPushButton(text, this);
        connect(b, &QPushButton::clicked, this, [run] { run(); });
        return b;
    };
    BntAdd = button(QStringLiteral("添加"), [this] { BntAddClick(); });
    BntRemove = button(QStringLiteral("移除"), [this] { BntRemoveClick(); });
    BntEdit = button(QStringLiteral("编辑"), [this] { BntEditClick(); });
    BntOptions = button(QStringLiteral("选项"), [this] { BntOptionsClick(); });
    BntPDF = button(QStringLiteral("转换为 PDF 文件"), [this] { BntPDFClick(); });
    QFont bold = BntPDF->font();
    bold.setBold(true);
    BntPDF->setFont(bold);
    BntCancel = button(QStringLiteral("关闭"), [this] { reject(); });
    BntRemove->setEnabled(false);
    BntEdit->setEnabled(false);
    LoadingTxt = new QLabel(QStringLiteral("载入："), this);
    SavingTxt = new QLabel(QStringLiteral("保存："), this);
    TipTxt = new QLabel(QStringLiteral("提示：拖放图像以排列顺序"), this);
    PBar = new QProgressBar(this);
    PBar->setTextVisible(false);
    for (QWidget *w : std::initializer_list<QWidget *>{LoadingTxt, SavingTxt, TipTxt, PBar})
        w->hide();

    DropFileTarget = new TDropFileTarget(this);
    DropFileTarget->Dragtypes = dtCopy | dtMove;
    DropFileTarget->GetDataOnEnter = true;
    DropFileTarget->OnGetDropEffect = [this](TDropTargetEvent &e) {
        e.Effect = DropFileTarget->Files.isEmpty() ? DROPEFFECT_NONE : DROPEFFECT_COPY;
    };
    DropFileTarget->OnDrop = [this](TDropTargetEvent &) {
        const QStringList files = DropFileTarget->Files;
        QTimer::singleShot(0, this, [this, files] { AddImageFiles(files); });
    };
    DropFileTarget->Register(MView);
    SetForegroundTimer = new TForegroundKeeper(this, [this] { return ChildDialogUp; });
    resize(1000, ClientHeight());
    UpdateCaption();
}

TConvertToPDFWin::~TConvertToPDFWin()
{
    if (DropFileTarget)
        DropFileTarget->Unregister();
}

// ---- Layout -------------------------------------------------------------------------------------

void TConvertToPDFWin::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (Shown_)
        return;
    Shown_ = true;
    QRect monitor;
    if (MainWin && MainWin->isVisible())
        monitor = MonitorRectOfPoint(MainWin->geometry().center().x(), MainWin->geometry().center().y());
    else if (MainPanel)
        monitor = MonitorRectOfPoint(MainPanel->geometry().center().x(), MainPanel->geometry().center().y());
    if (monitor.isEmpty() && QGuiApplication::primaryScreen())
        monitor = QGuiApplication::primaryScreen()->geometry();
    const int w = ConverterWindowWidth(monitor.width());
    const int h = ClientHeight();
    MainPanel ? MainPanel->SetFormClientSize(this, w, h) : resize(w, h);
    move(monitor.x() + (monitor.width() - width()) / 2, monitor.y() + (monitor.height() - height()) / 2);
    UpdateTip();
    SafeSetFocus(MView);
}

bool TConvertToPDFWin::event(QEvent *e)
{
    const bool r = QDialog::event(e);
    if (e->type() == QEvent::WindowActivate)
        SetForegroundTimer->WindowActivated();
    return r;
}

void TConvertToPDFWin::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    LayoutControls();
}

int TConvertToPDFWin::StripHeight() const
{
    // A whole thumbnail cell with its name, above the scroll bar.
    return MView->CellHeight() + 2 * MView->frameWidth() +
           MView->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, MView);
}

int TConvertToPDFWin::ClientHeight() const
{
    // The group (its title, the strip, a margin), the button row and the bottom margin; 255 at
    // the least.
    return std::max(255, 4 + 18 + StripHeight() + 6 + 8 + 28 + 9);
}

void TConvertToPDFWin::LayoutControls()
{
    const int w = width();
    const int strip = StripHeight();
    GroupBox1->setGeometry(10, 4, w - 20, 18 + strip + 6);
    MView->setGeometry(6, 18, GroupBox1->width() - 12, strip);
    const int y = GroupBox1->geometry().bottom() + 1 + 8;
    BntAdd->setGeometry(10, y, 80, 28);
    BntRemove->setGeometry(96, y, 80, 28);
    BntEdit->setGeometry(182, y, 80, 28);
    BntCancel->setGeometry(GroupBox1->x() + GroupBox1->width() - 90, y, 90, 28);
    BntPDF->setGeometry(BntCancel->x() - 13 - 150, y, 150, 28);
    BntOptions->setGeometry(BntPDF->x() - 13 - 80, y, 80, 28);
    LoadingTxt->setGeometry(272, y + 4, 40, 20);
    SavingTxt->setGeometry(272, y + 4, 40, 20);
    PBar->setGeometry(314, y + 6, std::max(30, std::min(250, BntOptions->x() - 314 - 20)), 16);
    TipTxt->setGeometry(272, y + 4, 200, 20);
    UpdateTip();
}

void TConvertToPDFWin::UpdateTip()
{
    TipTxt->setVisible(PBar->isHidden() && MView->ImageCount() > 0 &&
                       TipTxt->geometry().right() + 10 < BntOptions->x());
}

void TConvertToPDFWin::UpdateCaption()
{
    GroupBox1->setTitle(QStringLiteral("%1 个图像").arg(MView->ImageCount()));
    if (BntAdd->isEnabled()) {
        BntRemove->setEnabled(MView->ImageCount() > 0);
        BntEdit->setEnabled(BntRemove->isEnabled());
    }
    UpdateTip();
}

int TConvertToPDFWin::Message(const QString &text, const QString &checkText, bool &checked)
{
    ChildDialogUp = true;
    int r;
    if (MessageHook)
        r = MessageHook(text, checkText, checked);
    else
        r = MessageDlgWithCheck(text, checkText, checked, QMessageBox::Information, QMessageBox::Ok, QString(), false,
                                true);
    ChildDialogUp = false;
    return r;
}

// ---- Adding and removing -------------------------------------------------------------------------------

void TConvertToPDFWin::AddImageFiles(QStringList names)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    BntAdd->setEnabled(false);
    BntRemove->setEnabled(false);
    BntEdit->setEnabled(false);
    PBar->setRange(0, int(names.size()));
    PBar->setValue(0);
    PBar->show();
    LoadingTxt->show();
    TipTxt->hide();
    setEnabled(false);
    QCollator c;
    c.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(names.begin(), names.end(), [&c](const QString &a, const QString &b) { return c.compare(a, b) < 0; });
    for (int i = 0; i < names.size(); ++i) {
        const QString &name = names[i];
        if (i == 0)
            Settings_->lastSaveAsPath = QFileInfo(name).absolutePath();
        try {
            if (ConverterTakesFile(name)) {
                TPxBitmap bmp;
                if (LoadPicture(name, bmp))
                    MView->AppendImage(bmp, name);
            }
        } catch (...) {
        }
        PBar->setValue(i + 1);
        QCoreApplication::processEvents();
        MView->ScrollToImage(MView->ImageCount() - 1);
        UpdateCaption();
        MView->viewport()->update();
        PokeMessageQueue();
    }
    Pause(100);
    setEnabled(true);
    QApplication::restoreOverrideCursor();
    PBar->hide();
    LoadingTxt->hide();
    BntAdd->setEnabled(true);
    UpdateCaption();
}

void TConvertToPDFWin::BntAddClick()
{
    const QString folder = StartFolder(*Settings_);
    QStringList files;
    ChildDialogUp = true;
    if (OpenFilesHook) {
        files = OpenFilesHook(folder);
    } else {
        // The filter's parts in Qt's form: "text (*.a *.b)" for each "text|*.a;*.b" pair.
        const QStringList parts = ConverterOpenFilter().split(QLatin1Char('|'));
        QStringList filters;
        for (int i = 0; i + 1 < parts.size(); i += 2) {
            QString patterns = parts[i + 1];
            patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
            filters << (parts[i].contains(QLatin1Char('(')) ? parts[i].left(parts[i].indexOf(QLatin1Char('(')))
                                                          : parts[i] + QLatin1Char(' ')) +
                           QLatin1Char('(') + patterns + QLatin1Char(')');
        }
        QFileDialog dlg(this, QString(), folder);
        dlg.setOption(QFileDialog::DontUseNativeDialog, true);
        dlg.setFileMode(QFileDialog::ExistingFiles);
        dlg.setNameFilters(filters);
        // A preview pane beside the list: the picture under the cursor, fitted.
        auto *preview = new QLabel(&dlg);
        preview->setObjectName(QStringLiteral("PicturePreview"));
        preview->setFixedSize(200, 200);
        preview->setAlignment(Qt::AlignCenter);
        preview->setFrameShape(QFrame::StyledPanel);
        if (auto *grid = qobject_cast<QGridLayout *>(dlg.layout()))
            grid->addWidget(preview, 0, grid->columnCount(), grid->rowCount(), 1);
        connect(&dlg, &QFileDialog::currentChanged, preview, [preview](const QString &path) {
            TPxBitmap bmp;
            if (ConverterTakesFile(path) && QFileInfo(path).isFile() && LoadPicture(path, bmp))
                preview->setPixmap(QPixmap::fromImage(PxToQImage(bmp)).scaled(
                    preview->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
            else
                preview->clear();
        });
        if (dlg.exec() == QDialog::Accepted)
            files = dlg.selectedFiles();
    }
    ChildDialogUp = false;
    if (!files.isEmpty())
        AddImageFiles(files);
}

void TConvertToPDFWin::BntRemoveClick()
{
    std::vector<int> sel = MView->SelectedImages();
    for (auto it = sel.rbegin(); it != sel.rend(); ++it)
        MView->DeleteImage(*it);
    UpdateCaption();
}

void TConvertToPDFWin::keyPressEvent(QKeyEvent *e)
{
    if (!PBar->isHidden())
        return;
    if (e->key() == Qt::Key_Delete) {
        BntRemoveClick();
        return;
    }
    if (e->modifiers() == Qt::ControlModifier && e->key() == Qt::Key_A) {
        MView->SelectAll();
        return;
    }
    if (e->modifiers() == Qt::ControlModifier && e->key() == Qt::Key_D) {
        MView->DeselectAll();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TConvertToPDFWin::BntEditClick()
{
    const int i = MView->SelectedImage();
    if (i < 0 || MView->SelectedImages().empty() || !MainPanel)
        return;
    const QString file = MView->ImageFileName(i);
    if (!QFileInfo(file).isFile())
        return;
    const QDateTime before = GetFileDateTime(file);
    const bool busy = MainPanel->Busy;
    hide();
    MainPanel->FileToOpen = file;
    MainPanel->FullPreviewTimerTimer(nullptr);
    MainPanel->Busy = busy;
    show();
    Pause(150);
    const QDateTime after = GetFileDateTime(file);
    if (before.isValid() && after != before) {
        TPxBitmap bmp;
        if (LoadPicture(file, bmp))
            MView->SetImage(i, bmp);
    }
}

// ---- Options and conversion ----------------------------------------------------------------------------

void TConvertToPDFWin::BntOptionsClick()
{
    TPicView view;
    view.hide();
    TIOParams free;
    TIOParams *params = &free;
    const int i = MView->SelectedImage();
    if (MView->ImageCount() > 0 && i >= 0 && i < MView->ImageCount()) {
        params = &view.GetIO().Params;
        const QString file = MView->ImageFileName(i);
        if (QFileInfo(file).isFile()) {
            TPxBitmap bmp;
            if (LoadPicture(file, bmp))
                view.SetBitmap(std::move(bmp));
        }
    }
    OptionsFromSettings(*params, *Settings_);
    TPDFOptionsWin dlg(this);
    dlg.Params = params;
    ChildDialogUp = true;
    dlg.exec();
    ChildDialogUp = false;
    if (dlg.Accepted)
        OptionsToSettings(*params, *Settings_);
}

bool TConvertToPDFWin::ConvertListToPdf(const QString &fileName)
{
    const QString caption = windowTitle();
    Skipped.clear();
    TIOParams options;
    OptionsFromSettings(options, *Settings_);
    TPxBitmap work;
    TPicIO workIO(&work);
    try {
        workIO.BeginPDFFile(fileName.toStdString());
    } catch (...) {
        return false;
    }
    if (workIO.Aborting || !workIO.PDFDocumentOpen())
        return false;
    TPdfBatch batch;
    batch.Stamp = PdfComposerClock ? PdfComposerClock() : QDateTime::currentDateTime();
    const int count = MView->ImageCount();
    PBar->setRange(0, std::max(1, count));
    PBar->setValue(0);
    PBar->show();
    SavingTxt->show();
    TipTxt->hide();
    setEnabled(false);
    auto showPercent = [&] {
        setWindowTitle(QStringLiteral("%1%  ").arg(int(std::nearbyint(PBar->value() * 100.0 / PBar->maximum()))) +
                       caption);
    };
    showPercent();
    bool ok = true;
    if (options.PDFPageSize > 0 && options.PDFShowPageNumber)
        for (int i = 0; i < count; ++i) {
            TPxBitmap bmp;
            const QString file = MView->ImageFileName(i);
            if (QFileInfo(file).isFile() && LoadPicture(file, bmp))
                CountImagePdfPages(bmp, options, batch);
        }
    for (int i = 0; i < count; ++i) {
        const QString file = MView->ImageFileName(i);
        TPxBitmap bmp;
        if (!QFileInfo(file).isFile() || !LoadPicture(file, bmp) ||
            !SaveImagesAsPdf(bmp, options, QString(), &workIO, nullptr, &batch))
            Skipped << file;
        PokeMessageQueue();
        SavingTxt->repaint();
        PBar->setValue(i + 1);
        showPercent();
        QCoreApplication::processEvents();
    }
    try {
        workIO.EndPDFFile();
        ok = !workIO.Aborting && QFileInfo(fileName).isFile();
    } catch (...) {
        ok = false;
    }
    Pause(200);
    setEnabled(true);
    PBar->hide();
    SavingTxt->hide();
    UpdateTip();
    if (ok) {
        QString text = QLatin1Char('"') + QFileInfo(fileName).fileName() + QStringLiteral("\" 已成功创建！");
        if (!Skipped.isEmpty()) {
            QStringList names;
            for (const QString &f : Skipped)
                names << QFileInfo(f).fileName();
            text += QStringLiteral("\r\r以下文件已不存在或无法读取，没有加入：\r") + names.join(QLatin1Char('\r'));
        }
        bool open = Settings_->ScanOpenFolder;
        const int r = Message(text, kOpenFolder, open);
        Settings_->ScanOpenFolder = open;
        if (r == QMessageBox::Ok && open && QFileInfo(fileName).isFile())
            OpenFolderAndSelectFile(fileName);
    }
    setWindowTitle(caption);
    return ok;
}

void TConvertToPDFWin::BntPDFClick()
{
    bool none = false;
    if (MView->ImageCount() == 0) {
        Message(kAddFirst, QString(), none);
        return;
    }
    TProgramSettings &s = *Settings_;
    const int serial = s.AutoSerial;
    const QString serialDate = s.AutoDaTeOfSerial;
    const QString suggested = StartFolder(s) + MakeAutoFileName(s) + QStringLiteral(".pdf");
    QString file;
    ChildDialogUp = true;
    if (SaveFileHook) {
        file = SaveFileHook(suggested);
    } else {
        QFileDialog dlg(this, QString(), suggested);
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setOption(QFileDialog::DontUseNativeDialog, true);
        dlg.setOption(QFileDialog::DontConfirmOverwrite, !s.ConfirmOverwrite);
        dlg.setNameFilter(QStringLiteral("PDF 文件 (*.pdf)"));
        dlg.setDefaultSuffix(QStringLiteral("pdf"));
        dlg.selectFile(suggested);
        if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
            file = dlg.selectedFiles().first();
    }
    ChildDialogUp = false;
    file = file.trimmed();
    if (file.isEmpty()) {
        s.AutoSerial = serial;
        s.AutoDaTeOfSerial = serialDate;
        return;
    }
    s.lastSaveAsPath = QFileInfo(file).absolutePath();
    repaint();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = ConvertListToPdf(file);
    QApplication::restoreOverrideCursor();
    if (!ok)
        Message(kSaveFailed, QString(), none);
}
