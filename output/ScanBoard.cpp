#include "output/ScanBoard.h"

#include "drawboard/board/TextBoard.h"
#include "formats/IOParams.h"
#include "output/ScanDeskew.h"
#include "output/ScanSourceDialog.h"
#include "platform/bitmap/qt/PxBitmapQt.h"
#include "platform/imaging/ColorOps.h"
#include "platform/imaging/Filters.h"
#include "platform/imaging/Geometry.h"
#include "view/PicThumbView.h"
#include "view/PicView.h"
#include "shell/ForegroundKeeper.h"
#include "shell/KorvexUtils.h"
#include "shell/MainPanel.h"
#include "shell/ProgramSettings.h"
#include "shell/WindowUtils.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstring>

std::function<int(const QString &, QMessageBox::Icon, QMessageBox::StandardButtons, const QString &, bool &)>
    TScan_Board::MessageHook;
std::function<int(TScan_Board &)> TScan_Board::DuplexHook;
std::function<bool(TScan_Board &, scan::TOptionValues &)> TScan_Board::SourceDialogHook;
std::function<void(TScan_Board &)> TScan_Board::SaveDialogHook;
std::function<QString()> TScan_Board::BrowseHook;
scan::TOptionValues TScan_Board::ExtraScanOptions;
int TScan_Board::PagePauseMs = 1000;

namespace {

const QString kAcquireCaption = QStringLiteral("从扫描仪获取图像");
const QString kDrawHint = QStringLiteral("画板（添加文本、线条...）");
const QString kClearCaption = QStringLiteral("清除");

void Pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QRect PanelMonitor()
{
    if (MainPanel)
        return MonitorRectOfPoint(MainPanel->geometry().center().x(), MainPanel->geometry().center().y());
    if (QScreen *s = QGuiApplication::primaryScreen())
        return s->geometry();
    return QRect(0, 0, 1024, 768);
}

bool NoModifiers(const QKeyEvent *e)
{
    return !(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
}

} // namespace

// ---- Rules without a window -------------------------------------------------------

TPxBitmap ScanPageCopy(const TPxBitmap &src)
{
    TPxBitmap out;
    if (src.Empty() || !out.AllocateFileBacked(src.Width(), src.Height(), src.PixelFormat(), kScanFileBackedBytes))
        return src;
    std::memcpy(out.Bits(), src.Bits(), src.SizeInBytes());
    out.Palette = src.Palette;
    return out;
}

void TScanDuplex::Begin(int order, int before, int now)
{
    Order = order;
    Pass = order == 1 || order == 2;
    First = before;
    Base = order == 1 ? before : now;
    Cursor = Base;
}

int TScanDuplex::Place(int count)
{
    if (!Pass)
        return count;
    int a = count;
    if (Order == 1) {
        ++Cursor;
        a = Cursor < count ? Cursor : count;
        ++Cursor;
    } else {
        a = Cursor < Base ? Cursor : count;
        Cursor = std::max(First, Cursor - 1);
    }
    return a;
}

int ScanZoomModeOfSetting(int stored)
{
    return stored == 1 ? 0 : std::clamp(stored, 0, 2);
}

QSize ScanBoardWindowSize(int storedW, int storedH, const QRect &monitor, bool &client)
{
    if (storedW > 100 && storedH > 100 && storedW <= monitor.width() && storedH <= monitor.height()) {
        client = false;
        return QSize(std::max(750, storedW), std::max(722, storedH));
    }
    client = true;
    return QSize(std::max(800, monitor.width() * 4 / 5), std::max(722, monitor.height() * 4 / 5));
}

bool ScanBoardMaximized(const QRect &monitor, bool winMaxSetting)
{
    return monitor.width() < 1024 || winMaxSetting;
}

double ScanFitWidthZoom(int viewWidth, int imageWidth)
{
    if (viewWidth >= imageWidth)
        return 100;
    return std::min(5000.0, double(viewWidth) / (imageWidth + 2) * 100);
}

double ScanDigitZoom(int digit, double current)
{
    const double z = digit * 100.0;
    return std::fabs(current - z) < 0.01 ? 0 : z;
}

QString ScanThumbLabel(int width, int height, const std::function<int(const QString &)> &textWidth)
{
    QString t = QStringLiteral("%1 x %2").arg(width).arg(height);
    if (textWidth(t) <= 130)
        return t;
    while (!t.isEmpty() && textWidth(t + QStringLiteral("...")) > 124)
        t.chop(1);
    return t + QStringLiteral("...");
}

int ScannerNameChecksum(const QString &name)
{
    int sum = 0;
    for (const char c : name.toUtf8())
        sum += uint8_t(c);
    return sum;
}

int ScannerIndexOfID(const QStringList &names, int id)
{
    for (int i = 0; i < names.size(); ++i)
        if (ScannerNameChecksum(names[i]) == id)
            return i;
    return 0;
}

// ---- The window --------------------------------------------------------------------

TScan_Board::TScan_Board(TProgramSettings &settings, QWidget *parent) : QDialog(parent), S_(&settings)
{
    Scanner_ = std::make_unique<scan::TScanner>();
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    auto &sc = MyStringCollection;
    sc.S01 = QStringLiteral("%1% 个图像");
    sc.S02 = QStringLiteral("提醒您在扫描双面文档时翻转页面。");
    sc.S03 = QStringLiteral("（如果您的扫描仪支持直接双面扫描，无需使用此选项。）");
    sc.S04 = QStringLiteral("您确定要删除选中的图像吗？");
    sc.S05 = QStringLiteral("您确定要删除所有图像吗？");
    sc.S07 = QStringLiteral("请选择保存扫描后图像的目标文件夹：");
    sc.S08 = QStringLiteral("%1% 个图像已成功保存到：");
    sc.S09 = QStringLiteral("%1% 个图像保存失败！");
    sc.S10 = QStringLiteral("文件名不能为空！.");
    sc.S11 = QStringLiteral("\"%1%\" 已经存在。");
    sc.S12 = QStringLiteral("您确定要替换它吗？");
    sc.S18 = QStringLiteral("（找不到扫描仪）");
    sc.S19 = QStringLiteral("目标文件夹不存在。");
    sc.S20 = QStringLiteral("目标文件夹 \"%1%\" 不存在。\n\n您需要创建它吗？");
    sc.S21 = QStringLiteral("创建目标文件夹失败！");
    sc.S22 = QStringLiteral("您确定要放弃保存图像并退出吗？");
    sc.S24 = QStringLiteral("在资源管理器中打开输出文件夹");
    sc.S25 = QStringLiteral("保存到文件");

    try {
        // 1. Caption from the panel's menu item.
        SavedCaption = (MainPanel && MainPanel->AcquireMenu) ? MainPanel->AcquireMenu->text() : kAcquireCaption;
        SavedCaption.remove(u'&');
        if (SavedCaption.isEmpty())
            SavedCaption = kAcquireCaption;
        setWindowTitle(SavedCaption);
        // 2. Output folder.
        OutputFolder = S_->ScanFolder;
        if (OutputFolder.trimmed().isEmpty()) {
            const QString docs = GetMyDocumentsFolder();
            OutputFolder = AddTrailingBackslash(!docs.isEmpty() && QDir(docs).exists() ? docs : GetDesktopFolder());
        }
        // 3. Zoom mode.
        ZoomMode = ScanZoomModeOfSetting(S_->ScanZoomMode);
        BuildControls();
        BuildSavePanel();
        // 4. Hints.
        BntClear->setToolTip(kClearCaption);
        ChkDuplex->setToolTip(sc.S02 + u'\n' + sc.S03);
        // 5. Size and place.
        const QRect mon = PanelMonitor();
        bool client = true;
        const QSize size = ScanBoardWindowSize(S_->ScanWidth, S_->ScanHeight, mon, client);
        resize(size);
        move(mon.center() - QPoint(size.width() / 2, size.height() / 2));
        if (ScanBoardMaximized(mon, S_->ScanWinMax))
            setWindowState(windowState() | Qt::WindowMaximized);
    } catch (...) {
    }
}

TScan_Board::~TScan_Board()
{
    if (!Closed_)
        FormClose();
}

void TScan_Board::BuildControls()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(6, 6, 6, 6);
    MView = new TPicThumbView(this);
    MView->SetThumbSize(120, 120);
    MView->SetBackgroundColor(Qt::white);
    MView->SetSelectionColor(QColor(51, 153, 255));
    MView->SetMultiSelect(true);
    MView->setFixedHeight(MView->CellHeight() + 22);
    MView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    root->addWidget(MView);

    Panel6 = new QWidget(this);
    auto *tb = new QHBoxLayout(Panel6);
    tb->setContentsMargins(0, 2, 0, 2);
    auto button = [this, tb](const QString &text, const QString &hint, std::function<void()> fn) {
        auto *b = new QToolButton(Panel6);
        b->setText(text);
        b->setToolTip(hint);
        b->setAutoRaise(true);
        tb->addWidget(b);
        connect(b, &QToolButton::clicked, this, [fn] {
            try {
                fn();
            } catch (...) {
            }
        });
        return b;
    };
    BntLeft = button(QStringLiteral("↶"), QStringLiteral("向左旋转"), [this] { BntLeftClick(); });
    BntRight = button(QStringLiteral("↷"), QStringLiteral("向右旋转"), [this] { BntRightClick(); });
    BntDeskew = button(QStringLiteral("抗扭斜"), QStringLiteral("抗扭斜"), [this] { BntDeskewClick(); });
    BntCrop = button(QStringLiteral("裁剪"), QStringLiteral("裁剪"), [this] { BntCropClick(); });
    BntErase = button(QStringLiteral("擦除"), QStringLiteral("擦除"), [this] { BntEraseClick(); });
    BntBlur = button(QStringLiteral("模糊"), QStringLiteral("模糊"), [this] { BntBlurClick(); });
    BntNew = button(QStringLiteral("提取"), QStringLiteral("提取选定区域为新图象"), [this] { BntNewClick(); });
    BntDraw = button(QStringLiteral("画板"), kDrawHint, [this] { BntDrawClick(); });
    BntCopy = button(QStringLiteral("复制"), QStringLiteral("复制到剪贴板"), [this] { BntCopyClick(); });
    tb->addSpacing(10);
    BntZoomIn = button(QStringLiteral("+"), QStringLiteral("放大"), [this] { BntZoomInClick(); });
    BntZoomOut = button(QStringLiteral("-"), QStringLiteral("缩小"), [this] { BntZoomOutClick(); });
    Bnt100 = button(QStringLiteral("1:1"), QStringLiteral("实际大小"), [this] { Bnt100Click(); });
    BntFit = button(QStringLiteral("适合"), QStringLiteral("适合窗口"), [this] { BntFitClick(); });
    BntFitWidth = button(QStringLiteral("宽度"), QStringLiteral("适合宽度"), [this] { BntFitWidthClick(); });
    tb->addSpacing(10);
    BntDelete = button(QStringLiteral("删除"), QStringLiteral("删除"), [this] { BntDeleteClick(true); });
    BntClear = button(kClearCaption, kClearCaption, [this] { MenuDeleteAllClick(); });
    tb->addStretch(1);
    root->addWidget(Panel6);

    auto *mid = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    Pic = new TPicView(this);
    Pic->SetBackgroundColor(ColorFromTColor(S_->EditorBackgroundColor));
    Pic->SetBackgroundStyle(S_->EditorChessBoard ? bsChessboard : bsSolid);
    Pic->Proc().SetAutoUndo(true);
    Pic->Proc().SetUndoLimit(150);
    Pic->SetNoZoomFilterWhenZoomIn(true);
    Pic->SetZoomFilter(rfFastLinear);
    Pic->SetRightClickToDrag(true);
    Pic->SetWheelAction(mwNone);
    left->addWidget(Pic, 1);
    auto *bottom = new QHBoxLayout;
    ZoomTxt = new QLabel(this);
    ZoomTxt->setToolTip(QStringLiteral("缩放比例"));
    BntUndo = new QPushButton(QStringLiteral("撤销"), this);
    BntRedo = new QPushButton(QStringLiteral("重做"), this);
    bottom->addWidget(ZoomTxt);
    bottom->addStretch(1);
    bottom->addWidget(BntUndo);
    bottom->addSpacing(30);
    bottom->addWidget(BntRedo);
    bottom->addStretch(1);
    left->addLayout(bottom);
    mid->addLayout(left, 1);

    auto *right = new QVBoxLayout;
    ScannerLabel = new QLabel(QStringLiteral("扫描仪："), this);
    ScannerList = new QComboBox(this);
    ScannerList->setMinimumWidth(260);
    ScannerList->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    ScannerList->setVisible(false);
    BntScan = new QPushButton(QStringLiteral("扫描"), this);
    QFont bold = BntScan->font();
    bold.setBold(true);
    BntScan->setFont(bold);
    ChkDuplex = new QCheckBox(QStringLiteral("模拟双面扫描"), this);
    BntSave = new QPushButton(QStringLiteral("保存"), this);
    BntClose = new QPushButton(QStringLiteral("关闭"), this);
    right->addWidget(ScannerLabel);
    right->addWidget(ScannerList);
    right->addWidget(BntScan);
    right->addWidget(ChkDuplex);
    right->addSpacing(20);
    right->addWidget(BntSave);
    right->addWidget(BntClose);
    right->addStretch(1);
    mid->addLayout(right);
    root->addLayout(mid, 1);

    PBar = new QProgressBar(Pic);
    PBar->setRange(0, 100);
    PBar->hide();
    SavePBar = new QProgressBar(Pic);
    SavePBar->setRange(0, 100);
    SavePBar->hide();

    SelectionTimer = new QTimer(this);
    SelectionTimer->setSingleShot(true);
    SelectionTimer->setInterval(200);
    connect(SelectionTimer, &QTimer::timeout, this, [this] { SelectionTimerTimer(); });
    SetForegroundTimer = new TForegroundKeeper(this, [this] { return DialogUp; });

    PopupMenu1 = new QMenu(this);

    connect(ScannerList, qOverload<int>(&QComboBox::activated), this, [this](int) { ScannerListClick(); });
    connect(BntScan, &QPushButton::clicked, this, [this] { BntScanClick(); });
    connect(BntSave, &QPushButton::clicked, this, [this] { BntSaveClick(); });
    connect(BntClose, &QPushButton::clicked, this, [this] { BntCloseClick(); });
    connect(BntUndo, &QPushButton::clicked, this, [this] { BntUndoClick(); });
    connect(BntRedo, &QPushButton::clicked, this, [this] { BntRedoClick(); });
    connect(MView, &TPicThumbView::OnImageSelect, this, [this](int) {
        if (!Scanning)
            SelectionTimer->start();
    });
    connect(MView, &TPicThumbView::OnImageMoved, this, [this](int, int) { ThumbsMoved(); });
    connect(Pic, &TPicView::OnSelectionChange, this, [this] { UpdateSelectionButtons(); });
    connect(Pic, &TPicView::OnViewChange, this, [this] { SetZoomText(); });
    connect(Pic, &TPicView::OnDblClick, this, [this](QMouseEvent *e) {
        if (Pic->Selected() && Pic->IsMouseInSelection(e->position().toPoint()))
            BntCropClick();
    });
    connect(Pic, &TPicView::OnMouseUp, this, [this](QMouseEvent *e) {
        if (e->button() == Qt::RightButton && (e->position().toPoint() - Pic->MouseDownPos()).manhattanLength() < 3 &&
            !Pic->IsEmpty())
            ShowPopup(Pic->Selected() && Pic->IsMouseInSelection(e->position().toPoint()) ? 1 : 2,
                      e->globalPosition().toPoint());
    });
    connect(Pic, &TPicView::OnMouseWheelDown, this, [this](Qt::KeyboardModifiers m, QPoint, bool *handled) {
        *handled = true;
        if (PageCount() == 0)
            return;
        if (m & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
            BntZoomOutClick();
        else
            Pic->SetViewY(Pic->ViewY() + 100);
    });
    connect(Pic, &TPicView::OnMouseWheelUp, this, [this](Qt::KeyboardModifiers m, QPoint, bool *handled) {
        *handled = true;
        if (PageCount() == 0)
            return;
        if (m & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
            BntZoomInClick();
        else
            Pic->SetViewY(Pic->ViewY() - 100);
    });
    Pic->installEventFilter(this);
    MView->installEventFilter(this);
    MView->viewport()->installEventFilter(this);
    UpdateToolbar();
}

// ---- Messages and small helpers ----------------------------------------------------

int TScan_Board::Message(const QString &text, QMessageBox::Icon type, QMessageBox::StandardButtons buttons,
                         const QString &checkText, bool *checked)
{
    const bool old = DialogUp;
    DialogUp = true;
    bool dummy = false;
    bool &c = checked ? *checked : dummy;
    int r = 0;
    if (MessageHook)
        r = MessageHook(text, type, buttons, checkText, c);
    else
        r = MessageDlgWithCheck(text, checkText, c, type, buttons, QString(), false, true);
    DialogUp = old;
    return r;
}

int TScan_Board::PageCount() const
{
    return MView->ImageCount();
}

TScanObject *TScan_Board::Record(int position)
{
    if (position < 0 || position >= PageCount())
        return nullptr;
    const int tag = MView->ImageTag(position);
    if (tag < 0 || tag >= int(Pages.size()))
        return nullptr;
    return Pages[size_t(tag)].get();
}

bool TScan_Board::HasUnsavedPages() const
{
    for (const auto &p : Pages)
        if (p && !p->Saved)
            return true;
    return false;
}

void TScan_Board::SetZoomText()
{
    ZoomTxt->setText(QString::number(std::lround(Pic->Zoom())) + QStringLiteral(" %"));
}

void TScan_Board::UpdateToolbar()
{
    const int n = PageCount();
    Panel6->setVisible(n > 0);
    BntSave->setEnabled(n > 0);
    ZoomTxt->setVisible(n > 0);
    setWindowTitle(n > 0 ? SavedCaption + QStringLiteral("  -  ") +
                               FormatPlaceholders(MyStringCollection.S01, QString::number(n), {}, {})
                         : SavedCaption);
    UpdateSelectionButtons();
    UpdateUndoButtons();
}

void TScan_Board::UpdateUndoButtons()
{
    const bool shown = !Pic->IsEmpty();
    BntUndo->setEnabled(shown && Pic->Proc().UndoCount() > 0);
    BntRedo->setEnabled(shown && Pic->Proc().RedoCount() > 0);
}

void TScan_Board::UpdateSelectionButtons()
{
    const bool sel = Pic->Selected() && !Pic->IsEmpty();
    for (QToolButton *b : {BntCrop, BntErase, BntBlur, BntNew})
        b->setEnabled(sel);
    BntDraw->setEnabled(Record(CurrentPosition) != nullptr && !Pic->IsEmpty());
    Pic->SetMouseInteract(Pic->IsEmpty() ? miNone : miSelect);
    Pic->SetCursor(Pic->IsEmpty() ? crDefault : crCross);
}

void TScan_Board::RefreshThumb(int position)
{
    if (TScanObject *r = Record(position)) {
        const TPxBitmap &b = position == CurrentPosition && !Pic->IsEmpty() ? Pic->Bitmap() : r->Bitmap;
        MView->SetImage(position, b);
        const QFontMetrics fm(QFont(QStringLiteral("Tahoma"), 8));
        MView->SetImageBottomText(position, ScanThumbLabel(b.Width(), b.Height(), [&fm](const QString &t) {
                                      return fm.horizontalAdvance(t);
                                  }));
    }
}

void TScan_Board::KeepUnedited(TScanObject &r)
{
    if (!r.Unedited)
        r.Unedited = std::make_unique<TPxBitmap>(ScanPageCopy(r.Bitmap));
}

void TScan_Board::PlaceProgress()
{
    for (QProgressBar *b : {PBar, SavePBar}) {
        const int w = std::min(300, std::max(100, Pic->width() - 40));
        b->setGeometry((Pic->width() - w) / 2, (Pic->height() - 20) / 2, w, 20);
    }
}

void TScan_Board::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    PlaceProgress();
}

// ---- Showing ------------------------------------------------------------------------

void TScan_Board::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!Shown_) {
        Shown_ = true;
        QTimer::singleShot(0, this, [this] { FormShow(); });
    }
}

void TScan_Board::FormShow()
{
    try {
        LoadSaveControls();
        Devices = Scanner_->ListDevicesWait();
        ScannerList->clear();
        QStringList names;
        for (const auto &d : Devices)
            names << QString::fromStdString(d.ListText());
        if (names.isEmpty()) {
            ScannerList->addItem(MyStringCollection.S18);
            ScannerList->setEnabled(false);
            BntScan->setEnabled(false);
            ChkDuplex->setEnabled(false);
        } else {
            ScannerList->addItems(names);
            ScannerList->setCurrentIndex(ScannerIndexOfID(names, S_->ScannerID));
            ScannerList->setEnabled(true);
            BntScan->setEnabled(true);
            ChkDuplex->setEnabled(true);
        }
        ScannerList->setVisible(true);
        Pic->setFocus();
    } catch (...) {
    }
}

void TScan_Board::ScannerListClick()
{
    if (isVisible() && BntScan->isEnabled())
        S_->ScannerID = ScannerNameChecksum(ScannerList->currentText());
}

// ---- Scanning -----------------------------------------------------------------------

int TScan_Board::Acquire()
{
    const int index = ScannerList->currentIndex();
    if (index < 0 || index >= int(Devices.size()))
        return scan::ssInval;
    const scan::TScanDevice &dev = Devices[size_t(index)];
    std::vector<scan::TScanOption> options;
    const int st = Scanner_->OpenWait(dev.Name, &options);
    if (st != scan::ssGood) {
        // The device refused: say why instead of doing nothing.
        Message(QString::fromStdString(dev.ListText()) + QStringLiteral("\n\n") +
                    QString::fromStdString(scan::ScanStatusText(st)),
                QMessageBox::Critical, QMessageBox::Ok);
        return st;
    }
    scan::TOptionValues values = ScanSourceValues(dev.Name, options);
    bool go = false;
    DialogUp = true;
    if (SourceDialogHook)
        go = SourceDialogHook(*this, values);
    else {
        TScanSourceDialog dlg(QString::fromStdString(dev.ListText()), options, values, this);
        go = dlg.exec() == QDialog::Accepted;
        if (go)
            values = dlg.Values();
    }
    DialogUp = false;
    if (!go) {
        Scanner_->CloseDevice();
        return scan::ssCancelled;
    }
    KeepScanSourceValues(dev.Name, values);
    for (const auto &v : ExtraScanOptions)
        values.push_back(v);
    bool batch = false;
    for (const auto &[name, value] : values)
        if (name == "source")
            batch = ScanSourceIsFeeder(value);

    QEventLoop loop;
    int status = scan::ssGood;
    bool done = false;
    Scanner_->Acquire(
        values, batch,
        [this](scan::TScannedPage page) {
            try {
                AcquirePage(page);
            } catch (...) {
            }
            // The pause after a page, then the next one may come.
            QTimer::singleShot(PagePauseMs, this, [this] { Scanner_->Continue(); });
        },
        [&](int s, int) {
            status = s;
            done = true;
            loop.quit();
        });
    if (!done)
        loop.exec();
    Scanner_->CloseDevice();
    LastScanStatus = status;
    if (status != scan::ssGood && status != scan::ssNoDocs && status != scan::ssCancelled && status != scan::ssEOF) {
        // A jam, an open cover, an I/O error: the pages already received stay.
        Message(QString::fromStdString(dev.ListText()) + QStringLiteral("\n\n") +
                    QString::fromStdString(scan::ScanStatusText(status)),
                QMessageBox::Critical, QMessageBox::Ok);
    }
    return status;
}

void TScan_Board::BntScanClick()
{
    if (Scanning || !BntScan->isEnabled())
        return;
    try {
        S_->ScannerID = ScannerNameChecksum(ScannerList->currentText());
        StorePendingEdit();
        Scanning = true;
        Duplex = TScanDuplex{};
        BntScan->setEnabled(false);
        const int c = PageCount();
        Acquire();
        if (ChkDuplex->isChecked() && PageCount() > c) {
            const int order = AskDuplexOrder();
            if (order == 1 || order == 2) {
                Duplex.Begin(order, c, PageCount());
                Acquire();
            }
        }
        Duplex.Pass = false;
        Scanning = false;
        BntScan->setEnabled(true);
        UpdateToolbar();
        BringApplicationToFront();
        if (PageCount() > c) {
            MView->DeselectAll();
            MView->SetSelectedImage(PageCount() - 1);
            ShowPage(PageCount() - 1, true, true);
            MView->SetViewX(1 << 30);
        }
    } catch (...) {
        Scanning = false;
        BntScan->setEnabled(true);
    }
}

int TScan_Board::AskDuplexOrder()
{
    DialogUp = true;
    int r = 0;
    if (DuplexHook) {
        r = DuplexHook(*this);
    } else {
        QDialog dlg(this);
        dlg.setWindowTitle(ChkDuplex->text());
        auto *lay = new QVBoxLayout(&dlg);
        lay->setContentsMargins(17, 17, 17, 17);
        lay->addWidget(new QLabel(QStringLiteral("翻转页面并点击“确定”按钮以扫描另外一面。"), &dlg));
        lay->addWidget(new QLabel(QStringLiteral("Scanning order:"), &dlg));
        auto *o1 = new QRadioButton(QStringLiteral("2, 4, 6 ... N（顺序）"), &dlg);
        auto *o2 = new QRadioButton(QStringLiteral("N ... 6, 4, 2（倒序）"), &dlg);
        (S_->ScanOrder ? o1 : o2)->setChecked(true);
        lay->addWidget(o1);
        lay->addWidget(o2);
        auto *row = new QHBoxLayout;
        auto *ok = new QPushButton(QStringLiteral("确定"), &dlg);
        auto *cancel = new QPushButton(QStringLiteral("取消"), &dlg);
        ok->setDefault(true);
        row->addStretch(1);
        row->addWidget(ok);
        row->addWidget(cancel);
        lay->addLayout(row);
        connect(ok, &QPushButton::clicked, &dlg, [&dlg, o1] { dlg.done(o1->isChecked() ? 1 : 2); });
        connect(cancel, &QPushButton::clicked, &dlg, [&dlg] { dlg.done(0); });
        const QRect mon = PanelMonitor();
        dlg.adjustSize();
        dlg.move(mon.center() - QPoint(dlg.width() / 2, dlg.height() / 2));
        r = dlg.exec();
        if (r == 1 || r == 2)
            S_->ScanOrder = r == 1;
    }
    DialogUp = false;
    return r;
}

void TScan_Board::AcquirePage(const scan::TScannedPage &page, bool extracted)
{
    if (!page.Bitmap || page.Bitmap->Empty())
        return;
    const int count = PageCount();
    const int a = (extracted || !Duplex.Pass) ? count : Duplex.Place(count);
    auto rec = std::make_unique<TScanObject>();
    rec->Bitmap = ScanPageCopy(*page.Bitmap);
    if (rec->Bitmap.Empty())
        return;
    const int pos = a < count ? MView->InsertImage(a, rec->Bitmap) : MView->AppendImage(rec->Bitmap);
    if (TIOParams *p = MView->ImageParams(pos)) {
        p->SetDpiX(page.Dpi > 0 ? page.Dpi : 96);
        p->SetDpiY(page.Dpi > 0 ? page.Dpi : 96);
    }
    Pages.push_back(std::move(rec));
    MView->SetImageTag(pos, int(Pages.size()) - 1);
    if (CurrentPosition >= pos && pos < count)
        ++CurrentPosition; // an insertion before the shown page moves it
    RefreshThumb(pos);
    UpdateToolbar();
    if (extracted)
        return;
    {
        const QSignalBlocker block(MView);
        MView->DeselectAll();
        MView->SetSelectedImage(pos);
    }
    if (!Duplex.Pass || pos == PageCount() - 1)
        MView->SetViewX(1 << 30);
    else
        MView->ScrollToImage(pos);
}

void TScan_Board::SelectionTimerTimer()
{
    if (Scanning || MView->Dragging())
        return;
    ShowPage(MView->SelectedImage(), true, false);
}

void TScan_Board::ThumbsMoved()
{
    // The shown page is found again by its record.
    for (int i = 0; i < PageCount(); ++i)
        if (MView->ImageTag(i) == CurrentRecord) {
            CurrentPosition = i;
            return;
        }
    ShowPage(MView->SelectedImage(), true, true);
}

void TScan_Board::ShowPage(int position, bool applyZoom, bool force)
{
    StorePendingEdit();
    TScanObject *r = Record(position);
    if (!r) {
        Pic->Clear();
        Pic->SetZoom(100);
        Pic->Proc().ClearAllUndo();
        Pic->Proc().ClearAllRedo();
        Drawings.clear();
        CurrentPosition = CurrentRecord = -1;
        UpdateUndoButtons();
        UpdateSelectionButtons();
        return;
    }
    if (!force && position == CurrentPosition)
        return;
    if (TIOParams *p = MView->ImageParams(position))
        PageDpi = p->DpiX > 0 ? p->DpiX : 300;
    CurrentPosition = position;
    CurrentRecord = MView->ImageTag(position);
    Pic->Proc().ClearAllUndo();
    Pic->Proc().ClearAllRedo();
    Drawings.clear();
    if (r->Unedited) {
        Pic->SetBitmap(*r->Unedited);
        Pic->Proc().SaveUndo("OldEditings");
    }
    Pic->SetBitmap(r->Bitmap);
    Pic->SetDpi(PageDpi);
    UpdateUndoButtons();
    if (applyZoom)
        ApplyZoom();
    Pic->Deselect();
    UpdateSelectionButtons();
    SetZoomText();
}

void TScan_Board::ApplyZoom()
{
    if (ZoomMode == 1)
        Pic->SetZoom(100);
    else if (ZoomMode == 2)
        Pic->SetZoom(ScanFitWidthZoom(Pic->ClientWidth(), Pic->ImageWidth()));
    else
        Pic->SetZoom(FitZoomPercent(Pic->ImageWidth(), Pic->ImageHeight(), Pic->ClientWidth(), Pic->ClientHeight()));
}

void TScan_Board::StorePendingEdit()
{
    if (!PendingEdit)
        return;
    PendingEdit = false;
    TScanObject *r = Record(CurrentPosition);
    if (!r || MView->ImageTag(CurrentPosition) != CurrentRecord || Pic->IsEmpty())
        return;
    KeepUnedited(*r);
    r->Bitmap = ScanPageCopy(Pic->Bitmap());
    r->Saved = false;
}

void TScan_Board::BntUndoClick()
{
    if (Pic->IsEmpty() || Pic->Proc().UndoCount() == 0)
        return;
    const QSize before(Pic->ImageWidth(), Pic->ImageHeight());
    Pic->Proc().Undo();
    if (QSize(Pic->ImageWidth(), Pic->ImageHeight()) != before)
        BntFitClick();
    PendingEdit = true;
    if (Pic->Proc().UndoCount() == 0) {
        // Back to the page as scanned.
        PendingEdit = false;
        if (TScanObject *r = Record(CurrentPosition); r && r->Unedited) {
            r->Bitmap = std::move(*r->Unedited);
            r->Unedited.reset();
        }
    }
    RefreshThumb(CurrentPosition);
    UpdateUndoButtons();
}

void TScan_Board::BntRedoClick()
{
    if (Pic->IsEmpty() || Pic->Proc().RedoCount() == 0)
        return;
    const QSize before(Pic->ImageWidth(), Pic->ImageHeight());
    Pic->Proc().Redo();
    if (QSize(Pic->ImageWidth(), Pic->ImageHeight()) != before)
        BntFitClick();
    PendingEdit = true;
    RefreshThumb(CurrentPosition);
    UpdateUndoButtons();
}

// ---- Zoom ---------------------------------------------------------------------------

void TScan_Board::BntFitClick()
{
    ZoomMode = 0;
    Pic->SetZoom(FitZoomPercent(Pic->ImageWidth(), Pic->ImageHeight(), Pic->ClientWidth(), Pic->ClientHeight()));
    SetZoomText();
}

void TScan_Board::Bnt100Click()
{
    ZoomMode = 1;
    Pic->SetZoom(100);
    SetZoomText();
}

void TScan_Board::BntFitWidthClick()
{
    ZoomMode = 2;
    Pic->SetZoom(ScanFitWidthZoom(Pic->ClientWidth(), Pic->ImageWidth()));
    SetZoomText();
}

void TScan_Board::BntZoomInClick()
{
    const double fit = FitZoomPercent(Pic->ImageWidth(), Pic->ImageHeight(), Pic->ClientWidth(), Pic->ClientHeight());
    Pic->SetZoom(ZoomInStep(Pic->Zoom(), fit));
    SetZoomText();
}

void TScan_Board::BntZoomOutClick()
{
    const double fit = FitZoomPercent(Pic->ImageWidth(), Pic->ImageHeight(), Pic->ClientWidth(), Pic->ClientHeight());
    Pic->SetZoom(ZoomOutStep(Pic->Zoom(), fit));
    SetZoomText();
}

void TScan_Board::DigitZoom(int digit)
{
    const double z = ScanDigitZoom(digit, Pic->Zoom());
    if (z == 0) {
        BntFitClick();
        return;
    }
    ZoomMode = 1;
    Pic->SetZoom(z);
    SetZoomText();
}

// ---- Keys and mouse -----------------------------------------------------------------

bool TScan_Board::CommonKey(QKeyEvent *e)
{
    const bool none = NoModifiers(e);
    const bool ctrl = (e->modifiers() & Qt::ControlModifier) && !(e->modifiers() & Qt::AltModifier);
    const int k = e->key();
    if (none && (k == Qt::Key_Comma || k == Qt::Key_L))
        BntLeftClick();
    else if (none && (k == Qt::Key_Period || k == Qt::Key_R))
        BntRightClick();
    else if (none && k == Qt::Key_W)
        BntDeskewClick();
    else if (none && k == Qt::Key_D)
        BntDrawClick();
    else if (ctrl && k == Qt::Key_Y)
        BntRedoClick();
    else if (ctrl && k == Qt::Key_Z)
        BntUndoClick();
    else if (k == Qt::Key_Plus || (k == Qt::Key_Equal && none))
        BntZoomInClick();
    else if (k == Qt::Key_Minus)
        BntZoomOutClick();
    else if (none && (k == Qt::Key_Space || k == Qt::Key_B))
        BntFitClick();
    else if (!ctrl && k >= Qt::Key_1 && k <= Qt::Key_9 && !(e->modifiers() & Qt::AltModifier))
        DigitZoom(k - Qt::Key_0);
    else if (none && k == Qt::Key_A)
        DigitZoom(1);
    else
        return false;
    return true;
}

bool TScan_Board::PicKeyDown(QKeyEvent *e)
{
    if (PageCount() == 0)
        return false;
    const bool none = NoModifiers(e);
    const bool ctrl = (e->modifiers() & Qt::ControlModifier) && !(e->modifiers() & Qt::AltModifier);
    const int k = e->key();
    const bool sel = Pic->Selected();
    if (none && k == Qt::Key_X && sel)
        BntCropClick();
    else if (ctrl && k == Qt::Key_A)
        Pic->Select(0, 0, Pic->ImageWidth(), Pic->ImageHeight());
    else if (ctrl && k == Qt::Key_C)
        BntCopyClick();
    else if (ctrl && k == Qt::Key_X)
        BntCutClick();
    else if (ctrl && k == Qt::Key_D && sel)
        Pic->Deselect();
    else if (ctrl && k == Qt::Key_N)
        BntNewClick();
    else if (k == Qt::Key_Delete && sel)
        BntEraseClick();
    else if (none && k == Qt::Key_O && sel)
        BntBlurClick();
    else if (none && k == Qt::Key_K)
        BntFitWidthClick();
    else if (k == Qt::Key_Left)
        Pic->SetViewX(Pic->ViewX() - 100);
    else if (k == Qt::Key_Right)
        Pic->SetViewX(Pic->ViewX() + 100);
    else if (k == Qt::Key_Up)
        Pic->SetViewY(Pic->ViewY() - 100);
    else if (k == Qt::Key_Down)
        Pic->SetViewY(Pic->ViewY() + 100);
    else if (k == Qt::Key_PageUp)
        Pic->SetViewY(Pic->ViewY() - 500);
    else if (k == Qt::Key_PageDown)
        Pic->SetViewY(Pic->ViewY() + 500);
    else if (k == Qt::Key_Home || k == Qt::Key_End) {
        const int pos = k == Qt::Key_Home ? 0 : PageCount() - 1;
        MView->DeselectAll();
        MView->SetSelectedImage(pos);
        ShowPage(pos, true, false);
    } else
        return CommonKey(e);
    UpdateSelectionButtons();
    return true;
}

bool TScan_Board::MViewKeyDown(QKeyEvent *e)
{
    const bool ctrl = (e->modifiers() & Qt::ControlModifier) && !(e->modifiers() & Qt::AltModifier);
    const int k = e->key();
    if (k == Qt::Key_Delete)
        BntDeleteClick(true);
    else if (ctrl && k == Qt::Key_A)
        MView->SelectAll();
    else if (ctrl && k == Qt::Key_D)
        MView->DeselectAll();
    else if (k == Qt::Key_Escape && MView->Dragging())
        MView->CancelDrag();
    else
        return CommonKey(e);
    return true;
}

bool TScan_Board::eventFilter(QObject *watched, QEvent *e)
{
    try {
        if (e->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(e);
            if (k->key() == Qt::Key_Escape)
                return false; // the window's own
            if (watched == Pic)
                return PicKeyDown(k);
            if (watched == MView)
                return MViewKeyDown(k);
        }
        if (watched == MView->viewport() && (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease)) {
            auto *m = static_cast<QMouseEvent *>(e);
            if (m->button() == Qt::RightButton) {
                const int at = MView->ImageAtPos(m->position().toPoint());
                if (e->type() == QEvent::MouseButtonPress) {
                    if (at >= 0 && !MView->IsSelected(at)) {
                        MView->DeselectAll();
                        MView->SetSelectedImage(at);
                    }
                    if (at >= 0 && !Scanning)
                        ShowPage(at, true, false);
                } else if (PageCount() > 0) {
                    ShowPopup(3, m->globalPosition().toPoint());
                }
                return true;
            }
        }
        if (e->type() == QEvent::Enter && isActiveWindow() && (watched == Pic || watched == MView->viewport()))
            static_cast<QWidget *>(watched == Pic ? Pic : static_cast<QWidget *>(MView))->setFocus();
    } catch (...) {
    }
    return QDialog::eventFilter(watched, e);
}

void TScan_Board::ShowPopup(int tag, const QPoint &global)
{
    PopupTag = tag;
    PopupMenu1->clear();
    auto add = [this](const QString &text, std::function<void()> fn, bool enabled = true) {
        QAction *a = PopupMenu1->addAction(text);
        a->setEnabled(enabled);
        connect(a, &QAction::triggered, this, [fn] {
            try {
                fn();
            } catch (...) {
            }
        });
    };
    if (tag == 1) {
        add(BntCrop->toolTip(), [this] { BntCropClick(); });
        add(BntErase->toolTip(), [this] { BntEraseClick(); });
        add(BntBlur->toolTip(), [this] { Pic->Repaint(); BntBlurClick(); });
        add(BntCopy->toolTip(), [this] { BntCopyClick(); });
        add(QStringLiteral("提取为新图像"), [this] { BntNewClick(); });
    } else {
        add(BntLeft->toolTip(), [this] { BntLeftClick(); });
        add(BntRight->toolTip(), [this] { BntRightClick(); });
        add(BntDeskew->toolTip(), [this] { BntDeskewClick(); });
        if (tag == 2)
            add(kDrawHint, [this] { BntDrawClick(); }, BntDraw->isEnabled());
        else {
            add(QStringLiteral("删除"), [this] { BntDeleteClick(false); });
            add(kClearCaption, [this] { MenuDeleteAllClick(); });
            add(QStringLiteral("选择全部"), [this] { MenuSelectAllClick(); });
        }
    }
    PopupMenu1->popup(global);
}

// ---- Deleting -----------------------------------------------------------------------

void TScan_Board::BntDeleteClick(bool ask)
{
    std::vector<int> sel = MView->SelectedImages();
    if (sel.empty())
        return;
    if (ask && Message(MyStringCollection.S04, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No) !=
                   QMessageBox::Yes)
        return;
    std::sort(sel.begin(), sel.end());
    bool shownGone = false;
    for (auto it = sel.rbegin(); it != sel.rend(); ++it) {
        const int pos = *it;
        const int tag = MView->ImageTag(pos);
        if (tag >= 0 && tag < int(Pages.size()))
            Pages[size_t(tag)].reset(); // the slot stays
        if (pos == CurrentPosition)
            shownGone = true;
        else if (pos < CurrentPosition)
            --CurrentPosition;
        MView->DeleteImage(pos);
    }
    if (shownGone) {
        PendingEdit = false;
        ShowPage(-1, false, true);
    }
    UpdateToolbar();
    ShowPage(MView->SelectedImage(), true, false);
}

void TScan_Board::MenuDeleteAllClick()
{
    if (PageCount() == 0)
        return;
    if (Message(MyStringCollection.S05, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    MView->SelectAll();
    BntDeleteClick(false);
}

void TScan_Board::MenuSelectAllClick()
{
    MView->SelectAll();
}

void TScan_Board::BntDrawClick()
{
    if (!Record(CurrentPosition) || Pic->IsEmpty())
        return;
    StorePendingEdit();
    const bool old = DialogUp;
    DialogUp = true;
    if (MainPanel)
        MainPanel->BoardApplied = false;
    // The board reopens a drawing kept in Drawings when the newest undo step names it.
    const bool ran = OpenDrawingBoard(*Pic, Pic, Drawings, MainPanel);
    DialogUp = old;
    if (ran && MainPanel && MainPanel->BoardApplied) {
        PendingEdit = true;
        RefreshThumb(CurrentPosition);
    }
    UpdateUndoButtons();
    UpdateSelectionButtons();
}

// ---- Page edits ---------------------------------------------------------------------

void TScan_Board::DeskewSelectedPages()
{
    if (Record(CurrentPosition) == nullptr)
        return;
    StorePendingEdit();
    SetBusyCursor();
    if (PageCount() > 0 && MView->SelectedImages().empty())
        MView->SetSelectedImage(CurrentPosition);
    std::vector<int> sel = MView->SelectedImages();
    std::sort(sel.begin(), sel.end());
    PBar->setRange(0, 100 * int(sel.size()));
    PBar->setValue(0);
    PBar->show();
    for (size_t k = 0; k < sel.size(); ++k) {
        ProgressBase = 100 * int(k);
        const int pos = sel[k];
        TScanObject *r = Record(pos);
        if (!r)
            continue;
        TPxBitmap copy = r->Bitmap;
        const double angle = DetectSkewAngle(copy);
        QCoreApplication::processEvents();
        if (SkewWorthStraightening(angle)) {
            KeepUnedited(*r);
            RotatePageBitmap(copy, angle, [this](int p) { PBar->setValue(ProgressBase + p); });
            r->Bitmap = ScanPageCopy(copy);
            r->Saved = false;
            if (pos == CurrentPosition) {
                const double fit =
                    FitZoomPercent(Pic->ImageWidth(), Pic->ImageHeight(), Pic->ClientWidth(), Pic->ClientHeight());
                const bool wasFit = Pic->Zoom() <= fit + 1;
                Pic->Proc().SaveUndo("DeSkew");
                Pic->SetBitmap(r->Bitmap);
                if (wasFit)
                    BntFitClick();
            }
            RefreshThumb(pos);
        }
        PBar->setValue(std::max(PBar->value(), 100 * int(k + 1)));
    }
    Pause(100);
    PBar->hide();
    PBar->setRange(0, 100);
    PBar->setValue(0);
    SetDefaultCursor();
    UpdateUndoButtons();
    UpdateSelectionButtons();
    BringApplicationToFront();
}

void TScan_Board::BntDeskewClick()
{
    DeskewSelectedPages();
}

void TScan_Board::RotateSelectedPages(bool left)
{
    if (Record(CurrentPosition) == nullptr)
        return;
    StorePendingEdit();
    SetBusyCursor();
    if (MView->SelectedImages().empty())
        MView->SetSelectedImage(CurrentPosition);
    std::vector<int> sel = MView->SelectedImages();
    std::sort(sel.begin(), sel.end());
    for (auto it = sel.rbegin(); it != sel.rend(); ++it) {
        TScanObject *r = Record(*it);
        if (!r)
            continue;
        KeepUnedited(*r);
        TPxBitmap turned = r->Bitmap;
        turned.RotateQuarters(left ? -1 : 1);
        r->Bitmap = ScanPageCopy(turned);
        r->Saved = false;
        if (*it == CurrentPosition) {
            Pic->Proc().SaveUndo("Rotate");
            Pic->SetBitmap(r->Bitmap);
            BntFitClick();
        }
        RefreshThumb(*it);
    }
    SetDefaultCursor();
    UpdateUndoButtons();
    UpdateSelectionButtons();
}

void TScan_Board::BntLeftClick()
{
    RotateSelectedPages(true);
}

void TScan_Board::BntRightClick()
{
    RotateSelectedPages(false);
}

void TScan_Board::BntCropClick()
{
    if (!Record(CurrentPosition) || !Pic->Selected())
        return;
    const TPxRect r = PxRectInclusive(Pic->SelX1(), Pic->SelY1(), Pic->SelX2(), Pic->SelY2());
    if (r.Width() <= 10 || r.Height() <= 10)
        return;
    const double fit = FitZoomPercent(Pic->ImageWidth(), Pic->ImageHeight(), Pic->ClientWidth(), Pic->ClientHeight());
    const bool wasFit = Pic->Zoom() <= fit + 1;
    Pic->Proc().CropSel();
    Pic->Deselect();
    if (wasFit)
        BntFitClick();
    PendingEdit = true;
    StorePendingEdit();
    RefreshThumb(CurrentPosition);
    UpdateUndoButtons();
    UpdateSelectionButtons();
}

void TScan_Board::BntEraseClick()
{
    if (!Record(CurrentPosition) || !Pic->Selected())
        return;
    SetBusyCursor();
    const TRGB old = Pic->ViewBackground();
    Pic->SetViewBackground(PxRGB(255, 255, 255));
    Pic->Proc().ClearSel();
    Pic->SetViewBackground(old);
    PendingEdit = true;
    Pic->Deselect();
    RefreshThumb(CurrentPosition);
    SetDefaultCursor();
    UpdateUndoButtons();
    UpdateSelectionButtons();
}

void TScan_Board::BntBlurClick()
{
    if (!Record(CurrentPosition) || !Pic->Selected())
        return;
    PBar->setRange(0, 100);
    PBar->show();
    const bool oneBit = Pic->Bitmap().PixelFormat() == px1bit;
    const double radius = ScanBlurRadius(PageDpi, oneBit);
    auto progress = [this](int p) { PBar->setValue(p); };
    if (!oneBit) {
        Pic->Proc().ApplyToSelection("模糊", [&](TPxBitmap &b) {
            PxGaussianBlur(b, radius, PxRectOf(b.Width(), b.Height()), progress);
        });
    } else {
        // One undo step for the page; the blur works in colour, the page stays 1-bit.
        Pic->Proc().SaveUndo("模糊");
        const bool wasAuto = Pic->Proc().AutoUndo();
        Pic->Proc().SetAutoUndo(false);
        TPxBitmap colour = Pic->Bitmap();
        colour.ConvertTo24Bit();
        Pic->SetBitmap(std::move(colour));
        Pic->Proc().ApplyToSelection("", [&](TPxBitmap &b) {
            PxGaussianBlur(b, radius, PxRectOf(b.Width(), b.Height()), progress);
        });
        TPxBitmap mono = Pic->Bitmap();
        mono.ConvertTo1Bit();
        Pic->SetBitmap(std::move(mono));
        Pic->Proc().SetAutoUndo(wasAuto);
    }
    PendingEdit = true;
    Pic->Deselect();
    PBar->hide();
    RefreshThumb(CurrentPosition);
    UpdateUndoButtons();
    UpdateSelectionButtons();
}

void TScan_Board::BntCutClick()
{
    if (!Record(CurrentPosition) || !Pic->Selected())
        return;
    const TRGB old = Pic->ViewBackground();
    Pic->SetViewBackground(PxRGB(255, 255, 255));
    Pic->Proc().SelCopyToClip();
    Pic->Proc().ClearSel();
    Pic->SetViewBackground(old);
    PendingEdit = true;
    Pic->Deselect();
    RefreshThumb(CurrentPosition);
    UpdateUndoButtons();
    UpdateSelectionButtons();
}

void TScan_Board::BntCopyClick()
{
    if (Pic->IsEmpty())
        return;
    const TRGB old = Pic->ViewBackground();
    Pic->SetViewBackground(PxRGB(255, 255, 255));
    Pic->Proc().SelCopyToClip();
    Pic->SetViewBackground(old);
}

void TScan_Board::BntNewClick()
{
    if (!Record(CurrentPosition) || !Pic->Selected())
        return;
    TPxBitmap part;
    const TRGB old = Pic->ViewBackground();
    Pic->SetViewBackground(PxRGB(255, 255, 255));
    Pic->Proc().SelCopyToBitmap(part);
    Pic->SetViewBackground(old);
    part.RemoveAlphaChannel();
    if (Pic->Bitmap().PixelFormat() == px1bit && part.PixelFormat() != px1bit)
        part.ConvertTo1Bit();
    if (part.Empty())
        return;
    scan::TScannedPage page;
    page.Bitmap = std::make_shared<TPxBitmap>(std::move(part));
    page.Dpi = PageDpi;
    {
        const QSignalBlocker block(MView);
        const int shown = CurrentPosition;
        AcquirePage(page, true);
        MView->DeselectAll();
        MView->SetSelectedImage(shown);
    }
    BntEraseClick();
}

// ---- Closing ------------------------------------------------------------------------

void TScan_Board::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        if (MView->Dragging()) {
            MView->CancelDrag();
            return;
        }
        if (Scanning) {
            Scanner_->Cancel();
            return;
        }
        close();
        return;
    }
    if (!PicKeyDown(e))
        QDialog::keyPressEvent(e);
}

void TScan_Board::reject()
{
    close();
}

void TScan_Board::BntCloseClick()
{
    close();
}

void TScan_Board::closeEvent(QCloseEvent *e)
{
    if (Scanning) {
        // A scan runs: it is stopped first; the window closes when asked again.
        Scanner_->Cancel();
        e->ignore();
        return;
    }
    StorePendingEdit();
    // Every road out asks when pages would be lost.
    if (HasUnsavedPages() &&
        Message(MyStringCollection.S22, QMessageBox::Question, QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok) {
        e->ignore();
        return;
    }
    FormClose();
    e->accept();
    QDialog::done(QDialog::Accepted);
}

void TScan_Board::FormClose()
{
    if (Closed_)
        return;
    Closed_ = true;
    try {
        const QRect r = normalGeometry().isValid() ? normalGeometry() : geometry();
        S_->ScanWidth = r.width();
        S_->ScanHeight = r.height();
        S_->ScanWinMax = isMaximized();
        ReadSaveControls();
        StoreScanSaveChoices(SaveChoices, *S_);
        S_->ScanZoomMode = ZoomMode;
        // The drawing board's tool settings are written when the scanner board closes.
        if (MainPanel)
            MainPanel->Store.SaveTextBoardSettings();
        SelectionTimer->stop();
        Scanner_->Cancel();
    } catch (...) {
    }
    Pages.clear();
    Drawings.clear();
}

bool TScan_Board::event(QEvent *e)
{
    const bool r = QDialog::event(e);
    if (e->type() == QEvent::WindowActivate)
        SetForegroundTimer->WindowActivated();
    return r;
}
