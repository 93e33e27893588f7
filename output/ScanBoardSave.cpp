// The scanner board's save dialog, the save of its pages and the report.
#include "output/ScanBoard.h"

#include "formats/IOParams.h"
#include "view/PicThumbView.h"
#include "view/PicView.h"
#include "shell/KorvexUtils.h"
#include "shell/MyBrowseForFolder.h"
#include "shell/ProgramSettings.h"
#include "shell/WindowUtils.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QStringList kJpegItems = {"100", "95", "90", "85", "80", "75", "70", "50"};

// Ctrl+A in the name and folder edits selects all of it.
class TSelectAllFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(e);
            if (k->key() == Qt::Key_A && (k->modifiers() & Qt::ControlModifier))
                if (auto *ed = qobject_cast<QLineEdit *>(o)) {
                    ed->selectAll();
                    return true;
                }
        }
        return QObject::eventFilter(o, e);
    }
};

} // namespace

void TScan_Board::BuildSavePanel()
{
    OKPanel = new QWidget(this);
    OKPanel->hide();
    OKPanel->resize(565, 344);
    auto *g = new QGridLayout(OKPanel);
    int row = 0;
    FormatList = new QComboBox(OKPanel);
    FormatList->addItems({QStringLiteral("JPEG 格式"), QStringLiteral("PDF 格式"), QStringLiteral("TIFF 格式"),
                          QStringLiteral("PNG 格式")});
    g->addWidget(new QLabel(QStringLiteral("格式："), OKPanel), row, 0);
    g->addWidget(FormatList, row, 1);
    ChkMultiPage = new QCheckBox(QStringLiteral("多页文件"), OKPanel);
    ChkMultiPage->setToolTip(QStringLiteral("保存所有图像到单一文件"));
    g->addWidget(ChkMultiPage, row, 2);
    ++row;
    auto *q = new QHBoxLayout;
    JPEGQList = new QComboBox(OKPanel);
    JPEGQList->addItems(kJpegItems);
    PDFQList = new QComboBox(OKPanel);
    PDFQList->addItems(kJpegItems + QStringList{QStringLiteral("黑/白")});
    TIFFQList = new QComboBox(OKPanel);
    TIFFQList->addItems({QStringLiteral("不压缩"), QStringLiteral("LZW"), QStringLiteral("JPEG"),
                         QStringLiteral("G3FAX（黑 / 白）"), QStringLiteral("G4FAX（黑 / 白）")});
    JPEGQList2 = new QComboBox(OKPanel);
    JPEGQList2->addItems(kJpegItems);
    PNGQuality = new QLabel(QStringLiteral("100"), OKPanel);
    for (QWidget *w : std::initializer_list<QWidget *>{JPEGQList, PDFQList, TIFFQList, JPEGQList2, PNGQuality})
        q->addWidget(w);
    q->addStretch(1);
    g->addWidget(new QLabel(QStringLiteral("品质："), OKPanel), row, 0);
    g->addLayout(q, row, 1, 1, 2);
    ++row;
    FilenameEd = new QLineEdit(OKPanel);
    Label11 = new QLabel(OKPanel);
    Label11->setToolTip(QStringLiteral("计数器"));
    g->addWidget(new QLabel(QStringLiteral("文件名："), OKPanel), row, 0);
    g->addWidget(FilenameEd, row, 1);
    g->addWidget(Label11, row, 2);
    ++row;
    StartUD = new QSpinBox(OKPanel);
    StartUD->setRange(0, 32767);
    IncUD = new QSpinBox(OKPanel);
    IncUD->setRange(-2, 2);
    NumUD = new QSpinBox(OKPanel);
    NumUD->setRange(0, 5);
    ChkSkip = new QCheckBox(OKPanel);
    ChkCounter = new QCheckBox(OKPanel);
    g->addWidget(new QLabel(QStringLiteral("计数器起始值："), OKPanel), row, 0);
    g->addWidget(StartUD, row++, 1);
    g->addWidget(new QLabel(QStringLiteral("增量："), OKPanel), row, 0);
    g->addWidget(IncUD, row++, 1);
    g->addWidget(new QLabel(QStringLiteral("数字位数："), OKPanel), row, 0);
    g->addWidget(NumUD, row++, 1);
    g->addWidget(new QLabel(QStringLiteral("跳过现有文件："), OKPanel), row, 0);
    g->addWidget(ChkSkip, row++, 1);
    g->addWidget(new QLabel(QStringLiteral("记住上次计数器值："), OKPanel), row, 0);
    g->addWidget(ChkCounter, row++, 1);
    LocationEd = new QLineEdit(OKPanel);
    BntBrowser = new QPushButton(QStringLiteral("..."), OKPanel);
    BntBrowser->setToolTip(QStringLiteral("请选择输出文件夹"));
    BntOpen = new QPushButton(QStringLiteral("O"), OKPanel);
    BntOpen->setToolTip(QStringLiteral("在资源管理器中打开"));
    auto *loc = new QHBoxLayout;
    loc->addWidget(LocationEd, 1);
    loc->addWidget(BntBrowser);
    loc->addWidget(BntOpen);
    g->addWidget(new QLabel(QStringLiteral("输出文件夹："), OKPanel), row, 0);
    g->addLayout(loc, row++, 1, 1, 2);
    BntOK = new QPushButton(QStringLiteral("确定"), OKPanel);
    BntCancel = new QPushButton(QStringLiteral("取消"), OKPanel);
    BntOK->setDefault(true);
    auto *btn = new QHBoxLayout;
    btn->addStretch(1);
    btn->addWidget(BntOK);
    btn->addWidget(BntCancel);
    g->addLayout(btn, row, 0, 1, 3);

    auto *sel = new TSelectAllFilter(this);
    FilenameEd->installEventFilter(sel);
    LocationEd->installEventFilter(sel);
    const auto fmt = [this] { FormatListChange(); };
    connect(FormatList, qOverload<int>(&QComboBox::currentIndexChanged), this, fmt);
    connect(TIFFQList, qOverload<int>(&QComboBox::currentIndexChanged), this, fmt);
    connect(ChkMultiPage, &QCheckBox::toggled, this, fmt);
    connect(NumUD, qOverload<int>(&QSpinBox::valueChanged), this, [this] { NumEdChange(); });
    connect(StartUD, qOverload<int>(&QSpinBox::valueChanged), this, [this] { NumEdChange(); });
    // An arrow step that would land on 0 goes to the other side.
    connect(IncUD, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) {
        if (v == 0) {
            const QSignalBlocker b(IncUD);
            IncUD->setValue(ScanIncrementStep(LastInc_, v - LastInc_));
        }
        LastInc_ = IncUD->value();
    });
    connect(BntBrowser, &QPushButton::clicked, this, [this] { BntBrowserClick(); });
    connect(BntOpen, &QPushButton::clicked, this, [this] { BntOpenClick(); });
    connect(BntOK, &QPushButton::clicked, this, [this] { BntOKClick(); });
    connect(BntCancel, &QPushButton::clicked, this, [this] { BntCancelClick(); });
}

void TScan_Board::LoadSaveControls()
{
    SaveChoices = LoadScanSaveChoices(*S_);
    const QSignalBlocker b1(FormatList), b2(TIFFQList), b3(ChkMultiPage), b4(IncUD), b5(NumUD), b6(StartUD);
    FormatList->setCurrentIndex(SaveChoices.Format);
    JPEGQList->setCurrentIndex(SaveChoices.JpegQ);
    JPEGQList2->setCurrentIndex(SaveChoices.Jpeg2Q);
    TIFFQList->setCurrentIndex(SaveChoices.TiffQ);
    PDFQList->setCurrentIndex(SaveChoices.PdfQ);
    StartUD->setValue(SaveChoices.Start);
    IncUD->setValue(SaveChoices.Inc);
    LastInc_ = SaveChoices.Inc;
    NumUD->setValue(SaveChoices.Digits);
    ChkSkip->setChecked(SaveChoices.Skip);
    ChkCounter->setChecked(SaveChoices.Remember);
    ChkMultiPage->setChecked(SaveChoices.MultiPage);
    FilenameEd->setText(SaveChoices.FileName);
    LocationEd->setText(OutputFolder);
    LocationEd->setCursorPosition(int(LocationEd->text().size()));
    FormatListChange();
}

void TScan_Board::ReadSaveControls()
{
    TScanSaveChoices &c = SaveChoices;
    c.Format = FormatList->currentIndex();
    c.JpegQ = JPEGQList->currentIndex();
    c.Jpeg2Q = JPEGQList2->currentIndex();
    c.TiffQ = TIFFQList->currentIndex();
    c.PdfQ = PDFQList->currentIndex();
    c.MultiPage = ChkMultiPage->isChecked();
    c.FileName = FilenameEd->text();
    c.Start = StartUD->value();
    c.Inc = IncUD->value() == 0 ? 1 : IncUD->value();
    c.Digits = NumUD->value();
    c.Skip = ChkSkip->isChecked();
    c.Remember = ChkCounter->isChecked();
    c.Folder = LocationEd->text().trimmed();
}

void TScan_Board::FormatListChange()
{
    const int f = FormatList->currentIndex();
    JPEGQList->setVisible(f == sfJPEG);
    PDFQList->setVisible(f == sfPDF);
    TIFFQList->setVisible(f == sfTIFF);
    JPEGQList2->setVisible(f == sfTIFF && TIFFQList->currentIndex() == 2);
    PNGQuality->setVisible(f == sfPNG);
    ChkMultiPage->setVisible(ScanMultiPageShown(f));
    NumEdChange();
}

void TScan_Board::NumEdChange()
{
    Label11->setText(ScanCounterSample(StartUD->value(), NumUD->value(), FormatList->currentIndex()));
    const bool on = NumUD->value() > 0;
    for (QWidget *w : std::initializer_list<QWidget *>{StartUD, IncUD, ChkSkip, ChkCounter})
        w->setEnabled(on);
}

void TScan_Board::BntBrowserClick()
{
    const bool old = DialogUp;
    DialogUp = true;
    const QString f = BrowseHook ? BrowseHook() : BrowseForFolder(MyStringCollection.S07, LocationEd->text(), false);
    DialogUp = old;
    if (!f.isEmpty())
        LocationEd->setText(AddTrailingBackslash(f));
}

void TScan_Board::BntOpenClick()
{
    const QString f = LocationEd->text().trimmed();
    if (!f.isEmpty() && QDir(f).exists())
        ShellOpenFromPanel(f);
}

void TScan_Board::BntCancelClick()
{
    if (OKWin)
        OKWin->reject();
}

void TScan_Board::BntSaveClick()
{
    if (PageCount() == 0)
        return;
    try {
        StorePendingEdit();
        SaveConfirmed = false;
        QDialog win(this);
        OKWin = &win;
        win.setWindowTitle(MyStringCollection.S25);
        auto *lay = new QVBoxLayout(&win);
        lay->setContentsMargins(0, 0, 0, 0);
        OKPanel->setParent(&win);
        lay->addWidget(OKPanel);
        OKPanel->show();
        win.resize(OKPanel->size());
        DialogUp = true;
        if (SaveDialogHook)
            QTimer::singleShot(0, &win, [this] { SaveDialogHook(*this); });
        win.exec();
        DialogUp = false;
        OKPanel->hide();
        OKPanel->setParent(this);
        OKWin = nullptr;
        if (!SaveConfirmed)
            return;
        repaint();
        SavePBar->setValue(0);
        SavePBar->show();
        SetBusyCursor();
        SavePages();
        SavePBar->setValue(SavePBar->maximum());
        QEventLoop loop;
        QTimer::singleShot(400, &loop, &QEventLoop::quit);
        loop.exec();
        SavePBar->hide();
        SetDefaultCursor();
        // The report.
        int toSave = 0;
        for (bool b : PagesToSave)
            toSave += b ? 1 : 0;
        bool isError = false;
        LastReport = ScanSaveReport(LastSave, toSave, isError);
        if (isError) {
            Message(LastReport, QMessageBox::Critical, QMessageBox::Ok);
        } else {
            bool open = S_->ScanOpenFolder;
            const int r = Message(LastReport, QMessageBox::Information, QMessageBox::Ok, MyStringCollection.S24, &open);
            S_->ScanOpenFolder = open;
            SaveChoices.OpenFolder = open;
            if (r == QMessageBox::Ok && open && !LastSave.SavedFiles.isEmpty())
                OpenFolderAndSelectFile(LastSave.SavedFiles.first());
        }
    } catch (...) {
        DialogUp = false;
        OKWin = nullptr;
    }
}

void TScan_Board::BntOKClick()
{
    if (PageCount() == 0)
        return;
    StorePendingEdit();
    if (IncUD->value() == 0)
        IncUD->setValue(1);
    QString name = FilenameEd->text();
    while (!name.isEmpty() && name.front() == u' ')
        name.remove(0, 1);
    BaseName = ExtractFileNameNoExt(name);
    if (BaseName.trimmed().isEmpty()) {
        Message(MyStringCollection.S10, QMessageBox::Critical, QMessageBox::Ok);
        FilenameEd->setFocus();
        return;
    }
    QString folder = LocationEd->text().trimmed();
    if (folder.isEmpty()) {
        BntBrowserClick();
        folder = LocationEd->text().trimmed();
        if (folder.isEmpty())
            return;
    }
    if (!QDir(folder).exists()) {
        if (Message(FormatPlaceholders(MyStringCollection.S20, folder, {}, {}), QMessageBox::Question,
                    QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
            return;
        QDir().mkpath(folder);
        if (!QDir(folder).exists()) {
            Message(MyStringCollection.S21, QMessageBox::Critical, QMessageBox::Ok);
            return;
        }
    }
    OutputFolder = AddTrailingBackslash(folder);
    LocationEd->setText(OutputFolder);
    ReadSaveControls();
    PagesToSave.assign(size_t(PageCount()), true);
    const bool go = ScanCheckOverwrite(
        SaveChoices, OutputFolder, BaseName, PagesToSave,
        [this](const QString &file, bool several) {
            const QString text = FormatPlaceholders(MyStringCollection.S11, file, {}, {}) + QStringLiteral("\n\n") +
                                 MyStringCollection.S12;
            return Message(text, QMessageBox::Question,
                           several ? QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel | QMessageBox::YesToAll
                                   : QMessageBox::Yes | QMessageBox::No);
        },
        {});
    if (go) {
        SaveConfirmed = true;
        if (OKWin)
            OKWin->accept();
    }
}

void TScan_Board::SavePages()
{
    std::vector<TScanPageToSave> pages;
    for (int i = 0; i < PageCount(); ++i) {
        TScanObject *r = Record(i);
        const TIOParams *p = MView->ImageParams(i);
        pages.push_back({r ? &r->Bitmap : nullptr, p ? p->DpiX : 0});
    }
    LastSave = SaveScanPages(SaveChoices, OutputFolder, BaseName, pages, PagesToSave, [this](int percent) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        SavePBar->setValue(percent);
    });
    for (int i = 0; i < PageCount() && i < int(LastSave.PageSaved.size()); ++i)
        if (LastSave.PageSaved[size_t(i)])
            if (TScanObject *r = Record(i))
                r->Saved = true;
    if (SaveChoices.Remember && SaveChoices.Digits > 0) {
        StartUD->setValue(LastSave.NextStart);
        SaveChoices.Start = LastSave.NextStart;
    }
}
