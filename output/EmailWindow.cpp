#include "output/EmailWindow.h"

#include "capture/AutoFileName.h"
#include "editor/ImgFrame.h"
#include "editor/MainWin.h"
#include "formats/IOParams.h"
#include "formats/PicIO.h"
#include "formats/dialogs/PDFOptionsWin.h"
#include "output/PdfComposer.h"
#include "output/PrivateWorkFiles.h"
#include "platform/bitmap/PxStream.h"
#include "platform/mail/MAPIMail.h"
#include "view/PicProc.h"
#include "view/PicView.h"
#include "shell/ForegroundKeeper.h"
#include "shell/KorvexUtils.h"
#include "shell/MainPanel.h"
#include "shell/ProgramSettings.h"
#include "shell/WindowUtils.h"

#include <QApplication>
#include <QComboBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRandomGenerator>
#include <QWheelEvent>

#include <climits>
#include <cmath>

const QString TEmailWindow::kBadName = QStringLiteral("文件名无效");
const QString TEmailWindow::kNoFolder = QStringLiteral("无法建立邮件文件夹。");
const QString TEmailWindow::kNoAttach = QStringLiteral("无法添加附件。");
const QString TEmailWindow::kSendError = QStringLiteral("发送图像出错：");

namespace {

enum { fBMP = 0, fGIF, fJPG, fPNG, fTIF, fPDF };

QComboBox *FixedList(QWidget *parent, const QStringList &items, const QRect &r)
{
    auto *c = new QComboBox(parent);
    c->addItems(items);
    c->setGeometry(r);
    return c;
}

} // namespace

std::function<bool()> TEmailWindow::SupportBMP = [] { return !MainPanel || MainPanel->Store.SupportBMP; };

QString TEmailWindow::SizeText(int64_t bytes, const QLocale &locale)
{
    const int64_t kb = (bytes + 1023) / 1024;
    QLocale l = locale;
    l.setNumberOptions(QLocale::DefaultNumberOptions);
    return l.toString(qlonglong(kb)) + QStringLiteral("KB");
}

QString TEmailWindow::PlainFileName(const QString &typed)
{
    QString name = typed.trimmed();
    const int cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0)
        name = name.mid(cut + 1).trimmed();
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    return name;
}

TEmailWindow::TEmailWindow(TPicView *source, TProgramSettings &settings, QWidget *owner)
    : QDialog(owner), Source_(source), S_(&settings)
{
    setWindowTitle(QStringLiteral("电子邮件"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    DragCursorX = DragCursorY = DragViewX = DragViewY = INT_MAX;
    SavedAutoSerial = S_->AutoSerial;
    SavedSerialDate = S_->AutoDaTeOfSerial;

    GroupBox1 = new QGroupBox(QStringLiteral("预览"), this);
    GroupBox1->setGeometry(8, 4, 723, 446);
    PicView1 = new TPicView(GroupBox1);
    PicView1->setGeometry(8, 20, 707, 418);
    PicView1->SetBackgroundColor(ColorFromTColor(S_->EditorBackgroundColor));
    PicView1->SetEnableAlphaChannel(true);
    PicView1->SetWheelAction(mwNone);
    PicView1->installEventFilter(this);
    PicView1->viewport()->installEventFilter(this);
    PicView1->viewport()->setMouseTracking(true);

    const int y = 462;
    auto *l1 = new QLabel(QStringLiteral("格式："), this);
    l1->setGeometry(10, y + 3, 40, 20);
    FormatList = FixedList(this, {"BMP", "GIF", "JPG", "PNG", "TIF", "PDF"}, QRect(50, y, 64, 24));
    Label3 = new QLabel(QStringLiteral("品质："), this);
    Label3->setGeometry(124, y + 3, 40, 20);
    const QRect q(164, y, 64, 24);
    QualityList = FixedList(this, {"30", "40", "50", "60", "70", "80", "90", "100"}, q);
    GifQualityList = FixedList(this, {"4", "8", "16", "32", "64", "128", "256"}, q);
    PngQualityList = FixedList(this, {"256", "16M"}, q);
    BntPDFSetup = new QPushButton(QStringLiteral("PDF 页面设置"), this);
    BntPDFSetup->setGeometry(124, y, 104, 24);
    Label44 = new QLabel(QStringLiteral("颜色取样："), this);
    Label44->setGeometry(238, y + 3, 64, 20);
    ColorSubsampling = FixedList(this, {QStringLiteral("禁用（更好品质）"), QStringLiteral("中"),
                                        QStringLiteral("高（更小体积）")},
                                 QRect(302, y, 130, 24));
    BntDraw = new QPushButton(QStringLiteral("绘图"), this);
    BntDraw->setGeometry(444, y, 75, 54);
    BntDraw->setVisible(false); // shown while an editor window exists
    BntSend = new QPushButton(QStringLiteral("发送电子邮件"), this);
    QFont bold = BntSend->font();
    bold.setBold(true);
    BntSend->setFont(bold);
    BntSend->setDefault(true);
    BntSend->setGeometry(528, y, 110, 54);
    BntCancel = new QPushButton(QStringLiteral("关闭"), this);
    BntCancel->setGeometry(646, y, 85, 54);
    auto *l2 = new QLabel(QStringLiteral("文件名："), this);
    l2->setGeometry(10, y + 35, 52, 20);
    Filename = new QLineEdit(this);
    Filename->setGeometry(62, y + 32, 290, 24);
    Filesize = new QLabel(this);
    Filesize->setGeometry(360, y + 35, 80, 20);

    SetForegroundTimer = new TForegroundKeeper(this, [this] { return ChildFormUp; });

    // Stored choices, kept within their lists.
    if (S_->EmailFormat < 0 || S_->EmailFormat > 5)
        S_->EmailFormat = 3;
    if (!SupportBMP || SupportBMP()) {
        FormatList->setCurrentIndex(S_->EmailFormat);
    } else {
        FormatList->removeItem(0);
        if (S_->EmailFormat <= 0)
            S_->EmailFormat = 3;
        FormatList->setCurrentIndex(S_->EmailFormat - 1);
    }
    if (S_->JPEGEmailQuality < 0 || S_->JPEGEmailQuality >= QualityList->count())
        S_->JPEGEmailQuality = 6;
    QualityList->setCurrentIndex(S_->JPEGEmailQuality);
    if (S_->EmailSubSampling < 0 || S_->EmailSubSampling > 2)
        S_->EmailSubSampling = 0;
    ColorSubsampling->setCurrentIndex(S_->EmailSubSampling);
    if (S_->GIFEmailQuality < 0 || S_->GIFEmailQuality > 6)
        S_->GIFEmailQuality = 6;
    GifQualityList->setCurrentIndex(S_->GIFEmailQuality);
    PngQualityList->setCurrentIndex(S_->PNGEmail16M ? 1 : 0);

    FormatListChange();
    EncodedFile = std::make_unique<TPxMemoryStream>();
    MainPanel ? TMainPanel::SetFormClientSize(this, 740, 525) : resize(740, 525);

    connect(FormatList, &QComboBox::currentIndexChanged, this, [this] { FormatListChange(); });
    for (QComboBox *c : {QualityList, GifQualityList, PngQualityList, ColorSubsampling})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { QualityListChange(); });
    connect(BntSend, &QPushButton::clicked, this, [this] { BntSendClick(); });
    connect(BntCancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(BntPDFSetup, &QPushButton::clicked, this, [this] { BntPDFSetupClick(); });
    connect(BntDraw, &QPushButton::clicked, this, [this] { BntDrawClick(); });
}

TEmailWindow::~TEmailWindow() = default;

int TEmailWindow::Shift() const
{
    return FormatList->count() == 6 ? 0 : 1;
}

bool TEmailWindow::IsFormat(int format) const
{
    return CurrentFormat() == format;
}

int TEmailWindow::CurrentFormat() const
{
    return FormatList->currentIndex() + Shift();
}

void TEmailWindow::FormatListChange()
{
    const int f = CurrentFormat();
    Label3->setVisible(f == fGIF || f == fJPG || f == fPNG);
    Label3->setText(f == fJPG ? QStringLiteral("品质：") : QStringLiteral("颜色："));
    QualityList->setVisible(f == fJPG);
    ColorSubsampling->setVisible(f == fJPG);
    Label44->setVisible(f == fJPG);
    GifQualityList->setVisible(f == fGIF);
    PngQualityList->setVisible(f == fPNG);
    BntPDFSetup->setVisible(f == fPDF);
    // The same serial number for every format tried.
    S_->AutoSerial = SavedAutoSerial;
    S_->AutoDaTeOfSerial = SavedSerialDate;
    Filename->setText(MakeAutoFileName(*S_) + QLatin1Char('.') + FormatList->currentText().toLower());
    if (FormatList->property("encodeTag").toInt() == 1) {
        PumpMessages(5);
        EncodePreview();
    }
}

void TEmailWindow::QualityListChange()
{
    if (FormatList->property("encodeTag").toInt() == 1)
        EncodePreview();
}

void TEmailWindow::EncodePreview()
{
    if (Encoding_ || !Source_)
        return;
    Encoding_ = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int oldW = PicView1->ImageWidth(), oldH = PicView1->ImageHeight();
    const int oldX = PicView1->ViewX(), oldY = PicView1->ViewY();
    PicView1->LockPaint();
    try {
        auto stream = std::make_unique<TPxMemoryStream>();
        TPxBitmap image;
        if (!Source_->Selected() || !Source_->Proc().SelCopyToBitmap(image))
            image = Source_->Bitmap();
        TPicIO io(&image);
        TIOParams &p = io.Params;
        p.SetDpiX(Source_->DpiX());
        p.SetDpiY(Source_->DpiX());
        bool ok = false;
        const int q = QualityList->currentText().toInt(&ok);
        p.JPEGQuality = ok ? q : 90;
        const int sub = ColorSubsampling->currentIndex();
        p.JPEGChromaSubsampling = uint8_t(sub == 2 ? 2 : sub == 1 ? 1 : 0);
        if (S_->PNGCompression < 0 || S_->PNGCompression > 9)
            S_->PNGCompression = 6;
        p.PNGCompression = S_->PNGCompression;
        const int64_t rowBytes = ((int64_t(image.Width()) * 24 + 31) / 32) * 4;
        stream->SetSize(rowBytes * image.Height());
        stream->Seek(0, TPxSeekOrigin::Begin);
        const int f = CurrentFormat();
        TPicIO &view = PicView1->GetIO();
        if (f == fPDF) {
            PicView1->SetBitmap(image);
            TIOParams &vp = view.Params;
            vp.PDFPageSize = S_->PDF_Korvex_PageSize;
            vp.PDFQuality = S_->PDF_Korvex_Quality;
            vp.PDFGray = S_->PDF_Korvex_Gray;
            vp.PDFPageCentered = S_->PDF_Korvex_PageCentered;
            vp.PDFMarginTop = S_->PDF_Korvex_Top;
            vp.PDFMarginBottom = S_->PDF_Korvex_Bottom;
            vp.PDFMarginLeft = S_->PDF_Korvex_Left;
            vp.PDFMarginRight = S_->PDF_Korvex_Right;
            vp.PDFLandscape = S_->PDF_Korvex_Landscape;
            vp.PDFShowPageNumber = S_->PDF_Korvex_ShowPageN;
            vp.PDFShowDate = S_->PDF_Korvex_ShowDate;
            vp.PDFShowTime = S_->PDF_Korvex_ShowTime;
            vp.SetDpiX(Source_->DpiX());
            vp.SetDpiY(Source_->DpiX());
            stream = std::make_unique<TPxMemoryStream>();
            if (!SaveImagesAsPdf(PicView1, QString(), nullptr, stream.get()))
                throw std::runtime_error("pdf");
            // The preview looks like the pages' picture.
            if (S_->PDF_Korvex_Quality < 1) {
                TPxBitmap &b = PicView1->Bitmap();
                if (b.HasAlphaChannel() && b.PixelFormat() == px24bit) {
                    const TPxMask &a = *b.AlphaChannelPtr();
                    for (int yy = 0; yy < b.Height(); ++yy) {
                        TRGB *row = b.Row24(yy);
                        const uint8_t *ar = a.Row(yy);
                        for (int x = 0; x < b.Width(); ++x) {
                            const int k = ar[x];
                            row[x].r = uint8_t((row[x].r * k + 255 * (255 - k) + 127) / 255);
                            row[x].g = uint8_t((row[x].g * k + 255 * (255 - k) + 127) / 255);
                            row[x].b = uint8_t((row[x].b * k + 255 * (255 - k) + 127) / 255);
                        }
                    }
                    b.RemoveAlphaChannel();
                }
            } else {
                TPxMemoryStream scratch;
                TPicIO jio(&PicView1->Bitmap());
                const int pq = S_->PDF_Korvex_Quality;
                jio.Params.JPEGQuality = pq == 1 ? 95 : pq == 2 ? 90 : 80;
                jio.Params.JPEGChromaSubsampling = uint8_t(pq == 1 || pq == 2 ? 0 : 2);
                jio.Params.JPEGOptimalHuffman = true;
                jio.Params.JPEGColorSpace = 2;
                jio.SaveToStreamJPEG(scratch);
                scratch.Seek(0, TPxSeekOrigin::Begin);
                jio.LoadFromStreamJPEG(scratch);
            }
        } else {
            switch (f) {
            case fBMP: io.SaveToStreamBMP(*stream); break;
            case fGIF: {
                const int n = GifQualityList->currentIndex();
                if (n >= 0 && n <= 6) {
                    p.BitsPerSample = n + 2;
                    p.SamplesPerPixel = 1;
                }
                io.SaveToStreamGIF(*stream);
                break;
            }
            case fPNG:
                p.BitsPerSample = 8;
                p.SamplesPerPixel = PngQualityList->currentIndex() == 1 ? 3 : 1;
                io.SaveToStreamPNG(*stream);
                break;
            case fTIF: io.SaveToStreamTIFF(*stream); break;
            default: io.SaveToStreamJPEG(*stream); break;
            }
            stream->SetSize(stream->Seek(0, TPxSeekOrigin::Current));
            stream->Seek(0, TPxSeekOrigin::Begin);
            TPxBitmap shown;
            TPicIO reader(&shown);
            switch (f) {
            case fBMP: reader.LoadFromStreamBMP(*stream); break;
            case fGIF: reader.LoadFromStreamGIF(*stream); break;
            case fPNG: reader.LoadFromStreamPNG(*stream); break;
            case fTIF: reader.LoadFromStreamTIFF(*stream); break;
            default: reader.LoadFromStreamJPEG(*stream); break;
            }
            PicView1->SetBitmap(std::move(shown));
        }
        EncodedFile = std::move(stream);
        Filesize->setText(SizeText(EncodedFile->Size()));
    } catch (...) {
        // The previous preview and size stay.
    }
    if (PicView1->ImageWidth() == oldW && PicView1->ImageHeight() == oldH && !PicView1->IsEmpty())
        PicView1->SetViewXY(oldX, oldY);
    PicView1->UnlockPaint();
    PicView1->Update();
    QApplication::restoreOverrideCursor();
    Encoding_ = false;
}

void TEmailWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!Shown_) {
        Shown_ = true;
        FormShow();
    }
}

void TEmailWindow::FormShow()
{
    Sent = SendFailed = false;
    MainPanel ? TMainPanel::SetFormClientSize(this, 740, 525) : resize(740, 525);
    setFixedSize(size());
    if (MainPanel) {
        QWidget *editor = parentWidget() ? parentWidget()->window() : nullptr;
        if (editor && editor->isVisible()) {
            const QRect r = editor->screen()->availableGeometry();
            move(r.x() + (r.width() - width()) / 2, r.y() + (r.height() - height()) / 2);
        } else {
            MainPanel->CenterFormOnMonitor(this);
        }
    }
    BntDraw->setVisible(MainWin != nullptr);
    RemoveOldFolders();
    EncodePreview();
    FormatList->setProperty("encodeTag", 1);
    if (MainPanel)
        MainPanel->LoadCustomCursors();
}

void TEmailWindow::done(int r)
{
    FormClose();
    QDialog::done(r);
}

void TEmailWindow::closeEvent(QCloseEvent *e)
{
    QDialog::closeEvent(e);
}

void TEmailWindow::FormClose()
{
    if (Closed_)
        return;
    Closed_ = true;
    // A picture not sent uses up no serial number.
    if (!AttachmentWritten) {
        S_->AutoSerial = SavedAutoSerial;
        S_->AutoDaTeOfSerial = SavedSerialDate;
    }
    S_->EmailFormat = FormatList->currentIndex() + Shift();
    S_->JPEGEmailQuality = QualityList->currentIndex();
    S_->EmailSubSampling = ColorSubsampling->currentIndex();
    S_->GIFEmailQuality = GifQualityList->currentIndex();
    S_->PNGEmail16M = PngQualityList->currentIndex() == 1;
}

void TEmailWindow::Message(const QString &text, bool error)
{
    if (MessageHook) {
        MessageHook(text);
        return;
    }
    ShowMessageBox(text, error ? QMessageBox::Critical : QMessageBox::Information);
}

QString TEmailWindow::MakeSendFolder()
{
    QString base = BaseFolder;
    if (base.isEmpty() && MainPanel)
        base = MainPanel->Store.WorkingFolderBase();
    if (base.isEmpty())
        return QString();
    const QString root = QDir(base).filePath(QStringLiteral("Email"));
    if (!MakePrivateFolder(root))
        return QString();
    // A folder of its own per send: an open compose window may still hold an earlier file.
    for (int i = 0; i < 20; ++i) {
        const QString name = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss-")) +
                             QString::number(QRandomGenerator::global()->bounded(1000000));
        const QString folder = QDir(root).filePath(name);
        if (MakeNewPrivateFolder(folder))
            return folder;
    }
    return QString();
}

void TEmailWindow::RemoveOldFolders()
{
    QString base = BaseFolder;
    if (base.isEmpty() && MainPanel) {
        const QString mirror = MainPanel->Store.MirrorFolder;
        base = !mirror.isEmpty() && QFileInfo(mirror).isDir() ? mirror : MainPanel->Store.SettingsFolder;
    }
    if (base.isEmpty())
        return;
    QDir root(QDir(base).filePath(QStringLiteral("Email")));
    const QDateTime limit = QDateTime::currentDateTime().addDays(-1);
    for (const QFileInfo &fi : root.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
        if (fi.lastModified() < limit)
            QDir(fi.absoluteFilePath()).removeRecursively();
    }
}

void TEmailWindow::BntSendClick()
{
    const QString name = PlainFileName(Filename->text());
    if (name.isEmpty()) {
        Message(kBadName, false);
        SafeSetFocus(Filename);
        return;
    }
    const QString folder = MakeSendFolder();
    if (folder.isEmpty()) {
        Message(kNoFolder, false);
        return;
    }
    const QString path = QDir(folder).filePath(name);
    // The picture goes to the mail client only: no other user may read it.
    const auto &data = EncodedFile->Data();
    if (!WritePrivateFile(path, reinterpret_cast<const char *>(data.data()), qint64(data.size()))) {
        QDir().rmdir(folder);
        Message(kNoAttach, false);
        return;
    }
    AttachmentWritten = true;
    AttachmentPath = path;
    hide();
    TMAPIMail mail;
    mail.Program = MailProgram;
    mail.Attachments = {path};
    mail.EditDialog = true;
    if (mail.Send()) {
        Sent = true;
    } else {
        SendFailed = true;
        if (QWidget *w = QApplication::activeWindow())
            w->raise();
        Message(kSendError + MAPIResultText(mail.LastResult), true);
        // Nothing holds the file: it goes.
        QFile::remove(path);
        QDir().rmdir(folder);
    }
    // A handed-over file stays for the mail client; RemoveOldFolders clears it later.
    accept();
}

void TEmailWindow::BntPDFSetupClick()
{
    TIOParams &vp = PicView1->GetIO().Params;
    vp.PDFPageSize = S_->PDF_Korvex_PageSize;
    vp.PDFQuality = S_->PDF_Korvex_Quality;
    vp.PDFGray = S_->PDF_Korvex_Gray;
    vp.PDFPageCentered = S_->PDF_Korvex_PageCentered;
    vp.PDFMarginTop = S_->PDF_Korvex_Top;
    vp.PDFMarginBottom = S_->PDF_Korvex_Bottom;
    vp.PDFMarginLeft = S_->PDF_Korvex_Left;
    vp.PDFMarginRight = S_->PDF_Korvex_Right;
    vp.PDFLandscape = S_->PDF_Korvex_Landscape;
    vp.PDFShowPageNumber = S_->PDF_Korvex_ShowPageN;
    vp.PDFShowDate = S_->PDF_Korvex_ShowDate;
    vp.PDFShowTime = S_->PDF_Korvex_ShowTime;
    TPDFOptionsWin w(this);
    w.Params = &vp;
    w.PreviewView = PicView1;
    ChildFormUp = true;
    w.exec();
    ChildFormUp = false;
    if (!w.Accepted)
        return;
    S_->PDF_Korvex_PageSize = vp.PDFPageSize;
    S_->PDF_Korvex_Quality = vp.PDFQuality;
    S_->PDF_Korvex_Gray = vp.PDFGray;
    S_->PDF_Korvex_PageCentered = vp.PDFPageCentered;
    S_->PDF_Korvex_Top = vp.PDFMarginTop;
    S_->PDF_Korvex_Bottom = vp.PDFMarginBottom;
    S_->PDF_Korvex_Left = vp.PDFMarginLeft;
    S_->PDF_Korvex_Right = vp.PDFMarginRight;
    S_->PDF_Korvex_Landscape = vp.PDFLandscape;
    S_->PDF_Korvex_ShowPageN = vp.PDFShowPageNumber;
    S_->PDF_Korvex_ShowDate = vp.PDFShowDate;
    S_->PDF_Korvex_ShowTime = vp.PDFShowTime;
    if (FormatList->property("encodeTag").toInt() == 1)
        EncodePreview();
}

void TEmailWindow::BntDrawClick()
{
    if (!MainWin || !MainWin->EditorFrame)
        return;
    ChildFormUp = true;
    const bool prev = MainWin->ModalDialogUp;
    MainWin->ModalDialogUp = true;
    try {
        MainWin->EditorFrame->BntDrawClick(PicView1);
    } catch (...) {
    }
    MainWin->ModalDialogUp = prev;
    ChildFormUp = false;
    if (MainPanel && MainPanel->BoardApplied)
        EncodePreview();
}

void TEmailWindow::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    if (e->key() == Qt::Key_D && !(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) &&
        !Filename->hasFocus()) {
        if (BntDraw->isVisible() && BntDraw->isEnabled())
            BntDrawClick();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool TEmailWindow::event(QEvent *e)
{
    const bool r = QDialog::event(e);
    if (e->type() == QEvent::WindowActivate)
        SetForegroundTimer->WindowActivated();
    return r;
}

bool TEmailWindow::PictureFits() const
{
    if (PicView1->ImageWidth() <= 0 || PicView1->ImageHeight() <= 0)
        return true;
    double fit = std::min(double(PicView1->ClientWidth()) / PicView1->ImageWidth(),
                          double(PicView1->ClientHeight()) / PicView1->ImageHeight()) * 100.0;
    fit = std::min(fit, 5000.0);
    return !(fit < PicView1->Zoom());
}

void TEmailWindow::UpdateHandCursor()
{
    PicView1->viewport()->setCursor(PictureFits() ? QCursor(Qt::ArrowCursor) : TMainPanel::CustomCursor(1225));
}

bool TEmailWindow::eventFilter(QObject *o, QEvent *e)
{
    if (o == PicView1 && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        int dx = 0, dy = 0;
        switch (k->key()) {
        case Qt::Key_PageUp: dy = -500; break;
        case Qt::Key_PageDown: dy = 500; break;
        case Qt::Key_Up: dy = -60; break;
        case Qt::Key_Down: dy = 60; break;
        case Qt::Key_Left: dx = -60; break;
        case Qt::Key_Right: dx = 60; break;
        default: return false;
        }
        PicView1->SetViewXY(PicView1->ViewX() + dx, PicView1->ViewY() + dy);
        return true;
    }
    if (o != PicView1->viewport())
        return false;
    switch (e->type()) {
    case QEvent::Wheel: {
        auto *w = static_cast<QWheelEvent *>(e);
        const int notches = w->angleDelta().y() / 120;
        PicView1->SetViewY(PicView1->ViewY() - notches * 100);
        return true;
    }
    case QEvent::MouseButtonPress: {
        auto *m = static_cast<QMouseEvent *>(e);
        if (m->button() != Qt::RightButton)
            return false;
        const QPoint g = m->globalPosition().toPoint();
        DragCursorX = g.x();
        DragCursorY = g.y();
        DragViewX = PicView1->ViewX();
        DragViewY = PicView1->ViewY();
        if (!PictureFits())
            PicView1->viewport()->setCursor(TMainPanel::CustomCursor(1782));
        return true;
    }
    case QEvent::MouseMove: {
        auto *m = static_cast<QMouseEvent *>(e);
        if (DragCursorX != INT_MAX) {
            const QPoint g = m->globalPosition().toPoint();
            PicView1->SetViewXY(DragViewX - (g.x() - DragCursorX), DragViewY - (g.y() - DragCursorY));
            return true;
        }
        if (m->buttons() == Qt::NoButton && m->modifiers() == Qt::NoModifier)
            UpdateHandCursor();
        if (!PicView1->hasFocus())
            PicView1->setFocus();
        return false;
    }
    case QEvent::MouseButtonRelease: {
        auto *m = static_cast<QMouseEvent *>(e);
        if (m->button() != Qt::RightButton)
            return false;
        UpdateHandCursor();
        DragCursorX = DragCursorY = DragViewX = DragViewY = INT_MAX;
        return true;
    }
    case QEvent::ContextMenu: return true;
    default: return false;
    }
}
