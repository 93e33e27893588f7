#include "drawboard/board/TextBoard.h"

#include "drawboard/board/BoardUndo.h"
#include "drawboard/board/ColorPanel.h"
#include "drawboard/board/DrawingMerge.h"
#include "drawboard/board/TextOptions.h"
#include "drawboard/vector/widgets/PicVect.h"
#include "editor/ImgFrame.h"
#include "editor/MainWin.h"
#include "view/PicView.h"
#include "shell/ForegroundKeeper.h"
#include "shell/MainPanel.h"
#include "shell/TextBoardSettings.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>

std::function<bool(QWidget *owner, TShadowParams &p)> TTextBoard::ShadowDialogHook;
std::function<bool(const QString &text)> TTextBoard::QuestionHook;
std::function<bool(TTextBoard &board)> TTextBoard::StandAloneSaveHook;

namespace {
const QString kQuitQuestion = QStringLiteral("您确定要退出并放弃更改吗？");
const QString kDiscardQuestion = QStringLiteral("您确定要退出并丢弃图像吗？");

// Buttons: tool, then expand canvas, delete, undo, redo at the 30-pixel steps that follow.
const TBoardToolInfo kTools[btToolCount] = {
    {"BntSelectObject", "选择对象 <F1>", Qt::Key_F1, 128, 0, 0, 0, -1, 0},
    {"BntSelectImage", "选择画布 <F2>", Qt::Key_F2, 0, 1780, 0, 0, 11, 1},
    {"BntText", "文本 <F3>", Qt::Key_F3, 4096, 1780, 180, 25, 1, 2},
    {"BntLine", "直线 <F4>", Qt::Key_F4, 4, 1780, 0, 0, 3, 3},
    {"BntPolyline", "铅笔 <F5>", Qt::Key_F5, 1024, 1233, 0, 0, 2, 4},
    {"BntRectangle1", "矩形（仅边框） <F6>", Qt::Key_F6, 8, 1780, 150, 50, 4, 5},
    {"BntRectangle2", "矩形 <F7>", Qt::Key_F7, 8, 1780, 150, 50, 5, 6},
    {"BntEllipse1", "椭圆（仅边框） <F8>", Qt::Key_F8, 16, 1780, 100, 100, 6, 7},
    {"BntEllipse2", "椭圆 <F9>", Qt::Key_F9, 16, 1780, 100, 100, 7, 8},
    {"BntLMarker", "线形荧光笔 <F10>", Qt::Key_F10, 1024, 1233, 0, 0, 10, 9},
    {"BntMarker", "矩形荧光笔 <F11>", Qt::Key_F11, 8, 1780, 150, 22, 8, 10},
    {"BntFloodFill", "填充颜色 <F12>", Qt::Key_F12, 0, 1238, 0, 0, 12, 11},
    {"BntWatermark", "插入水印图像", 0, 32, 1780, 0, 0, 9, 12},
};

QScreen *ScreenOf(QWidget *w)
{
    QScreen *s = w ? w->screen() : nullptr;
    return s ? s : QGuiApplication::primaryScreen();
}

// The editor window of the panel when it is visible, else null.
QWidget *VisibleEditor()
{
    if (MainPanel && MainPanel->EditorWin && MainPanel->EditorWin->isVisible())
        return MainPanel->EditorWin;
    return nullptr;
}

// The tool buttons' glyphs, drawn: the tools' own shapes in the board's default colours.
QIcon ToolGlyph(int tool)
{
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor red(220, 0, 0), dark(40, 40, 40), yellow(255, 230, 0);
    p.setPen(QPen(dark, 1.5));
    switch (tool) {
    case btSelectObject: {
        const QPointF arrow[] = {{5, 2}, {5, 16}, {9, 12}, {12, 18}, {14, 17}, {11, 11}, {16, 11}};
        p.setBrush(Qt::white);
        p.drawPolygon(arrow, 7);
        break;
    }
    case btSelectImage:
        p.setPen(QPen(dark, 1, Qt::DashLine));
        p.drawRect(QRectF(3, 4, 14, 12));
        break;
    case btText: {
        QFont f(QStringLiteral("Serif"));
        f.setPixelSize(16);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRect(0, 0, 20, 20), Qt::AlignCenter, QStringLiteral("A"));
        break;
    }
    case btLine:
        p.setPen(QPen(red, 2));
        p.drawLine(QPointF(3, 17), QPointF(16, 4));
        p.setBrush(red);
        p.drawPolygon(QPolygonF({{17, 3}, {11, 5}, {15, 9}}));
        break;
    case btPolyline:
        p.setPen(QPen(red, 2));
        p.drawPath([] {
            QPainterPath path(QPointF(2, 14));
            path.cubicTo(6, 2, 10, 20, 18, 6);
            return path;
        }());
        break;
    case btRectangle1:
        p.setPen(QPen(red, 2));
        p.drawRect(QRectF(3, 5, 14, 10));
        break;
    case btRectangle2:
        p.setPen(QPen(red, 2));
        p.setBrush(QColor(255, 190, 190));
        p.drawRect(QRectF(3, 5, 14, 10));
        break;
    case btEllipse1:
        p.setPen(QPen(red, 2));
        p.drawEllipse(QRectF(3, 4, 14, 12));
        break;
    case btEllipse2:
        p.setPen(QPen(red, 2));
        p.setBrush(QColor(255, 190, 190));
        p.drawEllipse(QRectF(3, 4, 14, 12));
        break;
    case btLMarker:
        p.setPen(QPen(yellow, 6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4, 14), QPointF(16, 6));
        break;
    case btMarker:
        p.fillRect(QRectF(2, 7, 16, 7), yellow);
        break;
    case btFloodFill:
        p.setBrush(QColor(0, 120, 215));
        p.drawPolygon(QPolygonF({{4, 9}, {10, 3}, {16, 9}, {10, 15}}));
        p.drawEllipse(QRectF(14, 13, 4, 5));
        break;
    case btWatermark:
        p.drawRect(QRectF(2, 3, 16, 14));
        p.setBrush(QColor(0, 150, 0));
        p.drawPolygon(QPolygonF({{3, 16}, {8, 9}, {12, 14}, {14, 11}, {17, 16}}));
        break;
    default:
        break;
    }
    return QIcon(pm);
}

QToolButton *SmallButton(QWidget *parent, const QString &name, const QString &text, const QString &hint)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    b->setFixedSize(27, 27);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}
} // namespace

// ---- Tables ---------------------------------------------------------------------------

const TBoardToolInfo &BoardToolInfo(int tool) { return kTools[std::clamp(tool, 0, btToolCount - 1)]; }

bool BoardIsStandAlone(bool ownerIsPanel, bool editorExists, bool editorVisible)
{
    return ownerIsPanel && editorExists && !editorVisible;
}

QSize BoardRestoredSize(QSize monitor, QSize designed)
{
    int w = 950;
    if (monitor.width() >= 1200)
        w = 1000;
    else if (monitor.width() < 1000)
        w = monitor.width() * 9 / 10;
    int h = designed.height();
    if (monitor.height() >= 700)
        h = 560;
    else if (monitor.height() >= 600)
        h = 545;
    return {w, h};
}

int BoardToolTop(int clientHeight) { return std::max(2, std::min(70, (clientHeight - 575) / 2)); }

QPoint BoardScrollAtShow(int viewX, int viewY, double zoom)
{
    if (zoom <= 0)
        return {viewX, viewY};
    return {int(std::nearbyint(viewX * 100.0 / zoom)), int(std::nearbyint(viewY * 100.0 / zoom))};
}

QPoint BoardScrollAtOK(int x0, int y0, double z, double targetZoom)
{
    if (z <= 0)
        return {x0, y0};
    return {int(std::nearbyint(x0 * 100.0 / z * targetZoom / 100.0)),
            int(std::nearbyint(y0 * 100.0 / z * targetZoom / 100.0))};
}

int BoardAlphaOfPosition(int p) { return int(std::nearbyint(p / 100.0 * 255.0)); }

int BoardPositionOfAlpha(int a) { return int(std::nearbyint(a / 255.0 * 100.0)); }

int BoardCloseQuestion(TBoardCloseWay way, bool standAlone, bool hasChanges, bool remindSave, bool editingText)
{
    if (way == bcEsc) {
        if (editingText)
            return -1;
        return hasChanges && !standAlone && remindSave ? 1 : 0;
    }
    return standAlone && hasChanges && remindSave ? 2 : 0;
}

int BoardTextBackgroundSize(int size, int w, bool on) { return on ? size + 2 * w : std::max(5, size - 2 * w); }

TTextBoardSettings *BoardSettings()
{
    if (!MainPanel)
        return nullptr;
    MainPanel->Store.LoadTextBoardSettings();
    return MainPanel->Store.TextBoardSettings.get();
}

// ---- Creation -------------------------------------------------------------------------

TTextBoard::TTextBoard(QWidget *owner)
    : QDialog(BoardIsStandAlone(owner && owner == static_cast<QWidget *>(MainPanel),
                                MainPanel && MainPanel->EditorWin, VisibleEditor() != nullptr)
                  ? nullptr
                  : owner),
      Owner(owner)
{
    setObjectName(QStringLiteral("TextBoard"));
    FormCreate();
}

TTextBoard::~TTextBoard() { FormDestroy(); }

void TTextBoard::FormCreate()
{
    try {
        // 1.
        StandAlone = ChildDialogUp = Shown = false;
        SourceView = nullptr;
        StandAlone = BoardIsStandAlone(Owner && Owner == static_cast<QWidget *>(MainPanel),
                                       MainPanel && MainPanel->EditorWin, VisibleEditor() != nullptr);
        Qt::WindowFlags flags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint;
        if (StandAlone)
            flags |= Qt::WindowMinimizeButtonHint;
        setWindowFlags(flags);
        setFont(QFont(QStringLiteral("MS Sans Serif")));
        BuildWindow();
        // 2.
        QWidget *editor = VisibleEditor();
        QScreen *monitor = ScreenOf(editor ? editor : static_cast<QWidget *>(MainPanel));
        const QSize size = BoardRestoredSize(monitor ? monitor->geometry().size() : QSize(1024, 768));
        resize(size);
        // 3. The undo history starts empty.
        Undo = std::make_unique<TBoardUndo>(*PicV);
        Undo->OnUpdateButtons = [this](bool undo, bool redo) {
            BntUndo->setEnabled(undo);
            BntRedo->setEnabled(redo);
        };
        Undo->OnHideTextStyle = [this] {
            if (TextOptions)
                TextOptions->hide();
        };
        PasteCount = 1;
        // 4.
        if (editor && MainWin)
            MainWin->CenterFormOnMonitor(this);
        else if (MainPanel)
            MainPanel->CenterFormOnMonitor(this);
        setWindowState(windowState() | Qt::WindowMaximized);
        // 5.
        PicV->SetWheelAction(mwNone);
        TVectLayer &L = PicV->Layer();
        L.MaxHitDistance = 10;
        L.SetDrawObjects(true);
        L.ObjAutoUndo = false;
        if (TPxVSoftShadow *sh = L.GetObjectSoftShadow(kPxVTemplate)) {
            sh->OffsetX = 5;
            sh->OffsetY = 5;
            sh->Radius = 4.0;
        }
        L.AllowMoveOutside = true;
        L.EditNewText = true;
        PicV->SetVectorTool(128);
        PicV->SetCursor(crDefault);
        PicV->Proc().SetUndoLimit(0);
        PicV->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        PicV->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        L.SetBitmapResampleFilter(rfLinear);
        L.RubberBandSelect = false;
        L.GripSize = 3;
        ConnectLayer();
        ConnectInput();
        // 6.
        TextOptions = new TTextOptionsWin(this);
        TextOptions->PlaceAtMonitorTopRight(editor ? editor : static_cast<QWidget *>(MainPanel));
        TextOptions->Layer = PicV;
        TextOptions->OnBeforeDialog = [this] { BeginChildDialog(); };
        TextOptions->OnAfterDialog = [this] { EndChildDialog(); };
        // 7.
        LoadSettings();
        // 8.
        CurrentPage = -1;
        Drawing = nullptr;
        ShowPage(0);
        DownPoint.reset();
        DownViewPos = QPoint(-1, -1);
        // 9.
        if (MainPanel && MainPanel->Settings()) {
            const TProgramSettings &s = *MainPanel->Settings();
            PicV->SetBackgroundColor(ColorOfRef(s.EditorBackgroundColor));
            const TPicBackgroundStyle style = s.EditorChessBoard ? bsChessboard : bsSolid;
            if (PicV->BackgroundStyle() != style)
                PicV->SetBackgroundStyle(style);
        }
        if (StandAlone) {
            auto *keeper = new TForegroundKeeper(this, [this] { return ChildDialogUp; });
            SetForegroundTimer = keeper->Timer();
            setProperty("ForegroundKeeper", QVariant::fromValue(static_cast<QObject *>(keeper)));
        }
    } catch (...) {
    }
}

void TTextBoard::BuildWindow()
{
    PicV = new TPicVect(this);
    PicV->setObjectName(QStringLiteral("PicV"));
    PicV->move(33, 0);
    PicV->hide();

    ToolGroup = new QButtonGroup(this);
    ToolGroup->setExclusive(true);
    QToolButton **named[btToolCount] = {&BntSelectObject, &BntSelectImage, &BntText,     &BntLine,      &BntPolyline,
                                        &BntRectangle1,   &BntRectangle2,  &BntEllipse1, &BntEllipse2,  &BntLMarker,
                                        &BntMarker,       &BntFloodFill,   &BntWatermark};
    for (int i = 0; i < btToolCount; ++i) {
        const TBoardToolInfo &t = kTools[i];
        QToolButton *b = SmallButton(this, QString::fromLatin1(t.Button), QString(), QString::fromUtf8(t.Hint));
        b->setIcon(ToolGlyph(i));
        b->setIconSize(QSize(20, 20));
        b->setCheckable(true);
        ToolGroup->addButton(b, i);
        ToolButtons[size_t(i)] = b;
        *named[i] = b;
        connect(b, &QToolButton::clicked, this, [this, i] { ChooseTool(i); });
    }
    BntSelectObject->setChecked(true);

    BntExpandCanvas = SmallButton(this, QStringLiteral("BntExpandCanvas"), QStringLiteral("⤢"),
                                  QStringLiteral("扩展画布 <Ctrl+Q>"));
    BntDelete = SmallButton(this, QStringLiteral("BntDelete"), QStringLiteral("✕"), QStringLiteral("删除对象 <Del>"));
    BntUndo = SmallButton(this, QStringLiteral("BntUndo"), QStringLiteral("↶"), QStringLiteral("撤消 <Ctrl+Z>"));
    BntRedo = SmallButton(this, QStringLiteral("BntRedo"), QStringLiteral("↷"), QStringLiteral("重做 <Ctrl+Y>"));
    BntUndo->setEnabled(false);
    BntRedo->setEnabled(false);

    ZoomGroup = new QButtonGroup(this);
    ZoomGroup->setExclusive(true);
    BntZoomIn = SmallButton(this, QStringLiteral("BntZoomIn"), QStringLiteral("+"), QStringLiteral("放大 (400 %)"));
    BntOriginalSize =
        SmallButton(this, QStringLiteral("BntOriginalSize"), QStringLiteral("1:1"), QStringLiteral("实际大小 (100%)"));
    BntFit = SmallButton(this, QStringLiteral("BntFit"), QStringLiteral("□"), QStringLiteral("适合窗口"));
    for (QToolButton *b : {BntZoomIn, BntOriginalSize, BntFit}) {
        b->setCheckable(true);
        ZoomGroup->addButton(b);
    }
    BntOriginalSize->setChecked(true);

    BntOK = new QPushButton(QStringLiteral("确定"), this);
    BntOK->setObjectName(QStringLiteral("BntOK"));
    BntOK->setToolTip(QStringLiteral("接受更改 <Ctrl+S>"));
    BntOK->resize(75, 25);
    BntOK->setAutoDefault(false);
    BntCancel = new QPushButton(QStringLiteral("取消"), this);
    BntCancel->setObjectName(QStringLiteral("BntCancel"));
    BntCancel->setToolTip(QStringLiteral("放弃更改 <Esc>"));
    BntCancel->resize(75, 25);
    BntCancel->setAutoDefault(false);
    connect(BntOK, &QPushButton::clicked, this, [this] { BntOKClick(); });
    connect(BntCancel, &QPushButton::clicked, this, [this] { BntCancelClick(); });
    connect(BntUndo, &QToolButton::clicked, this, [this] { BntUndoClick(); });
    connect(BntRedo, &QToolButton::clicked, this, [this] { BntRedoClick(); });

    BuildPages();

    UpdatePagePanelTimer = new QTimer(this);
    UpdatePagePanelTimer->setInterval(250);
    connect(UpdatePagePanelTimer, &QTimer::timeout, this, [this] { UpdatePagePanelTimerTimer(); });
    UpdatePagePanelTimer->start();
    LoadLastObjects = new QTimer(this);
    LoadLastObjects->setSingleShot(true);
    connect(LoadLastObjects, &QTimer::timeout, this, [this] { LoadLastObjectsTimer(); });
}

void TTextBoard::ConnectLayer()
{
    TVectLayer &L = PicV->Layer();
    L.OnSelectObject = [this] {
        try {
            const int p = SelectedObjectPage();
            if (p > 0)
                LoadPageFromObject(p);
        } catch (...) {
        }
    };
    L.OnVectorialChanged = [this] { ObjectsChanged = true; };
    L.OnBeforeVectorialChanged = [this] {
        ObjectsChanged = true;
        Undo->BeforeVectorialChanged();
    };
    L.OnBeforeNewObject = [this](int) { OnBeforeNewObject(); };
    L.OnNewObject = [this](int) { OnNewObject(); };
    L.OnBeforeActivateTextEdit = [this] { Undo->BeforeActivateTextEdit(); };
    L.OnActivateTextEdit = [this] {
        try {
            TextOptions->show();
            TextOptions->ShowCaretFormat();
        } catch (...) {
        }
    };
    L.OnDeactivateTextEdit = [this] { Undo->DeactivateTextEdit(); };
    L.OnTextEditCursorMoved = [this] {
        if (TextOptions && TextOptions->isVisible())
            TextOptions->ShowCaretFormat();
    };
}

// ---- Show, activation, layout ------------------------------------------------------------

void TTextBoard::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!ShowRan_) {
        ShowRan_ = true;
        FormShow();
        QTimer::singleShot(0, this, [this] { FormActivate(); });
    }
}

void TTextBoard::FormShow()
{
    try {
        // 1.
        if (PicV->Bitmap().PixelFormat() == px1bit)
            PicV->Bitmap().ConvertTo24Bit();
        // 2.
        if (StandAlone) {
            BntOK->setText(QStringLiteral("保存"));
            BntOK->setToolTip(QStringLiteral("保存图像到文件 <Ctrl+S>"));
            BntCancel->setToolTip(QStringLiteral("丢弃图像"));
        }
        // 3.
        Undo->MarkInheritedAtShow();
        // 4.
        if (MainPanel)
            MainPanel->BoardApplied = false;
        // 5.
        CaptionText = QStringLiteral("Brisklane 绘图");
        setWindowTitle(CaptionText);
        // 6.
        if (Drawing)
            LoadLastObjects->start(50);
        // 7.
        ObjectsChanged = BitmapChanged = false;
        Undo->ObjectsChanged = Undo->BitmapChanged = false;
        // 8.
        if (TargetView) {
            try {
                const QPoint p = BoardScrollAtShow(TargetView->ViewX(), TargetView->ViewY(), TargetView->Zoom());
                PicV->SetViewXY(p.x(), p.y());
            } catch (...) {
            }
        }
        // 9.
        Shown = true;
    } catch (...) {
    }
}

void TTextBoard::FormActivate()
{
    if (FirstActivationDone)
        return;
    FirstActivationDone = true;
    try {
        FormResize();
        if (PicV->isVisible())
            PicV->setFocus();
        if (MainPanel && MainPanel->Store.DefaultDrawFunctionIsText)
            ChooseTool(btText);
    } catch (...) {
    }
}

void TTextBoard::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    FormResize();
}

void TTextBoard::FormResize()
{
    if (!Shown)
        return;
    try {
        const int cw = width(), ch = height();
        int t = BoardToolTop(ch);
        for (int i = 0; i < btToolCount; ++i)
            ToolButtons[size_t(i)]->move(3, t + 30 * kTools[i].Top);
        const bool editor = MainPanel && MainPanel->EditorWin;
        BntExpandCanvas->setVisible(editor);
        BntExpandCanvas->move(3, t + 390);
        if (!editor)
            t -= 30;
        BntDelete->move(3, t + 420);
        BntUndo->move(3, t + 450);
        BntRedo->move(3, t + 480);
        BntZoomIn->move(3, t + 520);
        BntOriginalSize->move(3, t + 550);
        BntFit->move(3, t + 580);
        // 2.
        BntOK->move(cw - 5 - BntOK->width(), ch - 63);
        BntCancel->move(cw - 5 - BntCancel->width(), ch - 30);
        // 3.
        PicV->setGeometry(33, 0, std::max(1, cw - 33), std::max(1, ch - 85));
        const int left = 33;
        PagesPanel->setGeometry(left, PicV->geometry().bottom() + 1 + 2, std::max(1, cw - BntOK->width() - left - 10), 80);
        TipText->setFixedWidth(Pages->width());
        TipText2->setFixedWidth(Pages->width());
        // 4.
        PicV->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        PicV->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        PicV->show();
        // 5.
        const bool fits = BntFit->y() + BntFit->height() <= ch;
        BntFit->setVisible(fits);
        BntZoomIn->setVisible(fits);
        BntOriginalSize->setVisible(fits);
    } catch (...) {
    }
}

void TTextBoard::changeEvent(QEvent *e)
{
    QDialog::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && StandAlone && ChildDialogUp) {
        if (auto *keeper = qobject_cast<TForegroundKeeper *>(property("ForegroundKeeper").value<QObject *>()))
            keeper->WindowActivated();
    }
}

// ---- Tools -----------------------------------------------------------------------------

void TTextBoard::ChooseTool(int tool)
{
    try {
        if (tool < 0 || tool >= btToolCount || !ToolButtons[size_t(tool)]->isEnabled())
            return;
        const TBoardToolInfo &t = kTools[tool];
        TVectLayer &L = PicV->Layer();
        switch (tool) {
        case btSelectObject:
            if (PicV->Selected())
                PicV->Deselect();
            PicV->SetMouseInteract(miNone);
            PicV->EndTextEdit();
            PicV->SetVectorTool(128);
            PicV->SetCursor(crDefault);
            break;
        case btSelectImage:
            PicV->EndTextEdit();
            L.UnselectAllObjects();
            if (PicV->Selected())
                PicV->Deselect();
            PicV->SetVectorTool(0);
            PicV->SetMouseInteract(miSelect);
            PicV->SetCursor(1780);
            break;
        case btFloodFill:
            PicV->EndTextEdit();
            L.UnselectAllObjects();
            if (PicV->Selected())
                PicV->Deselect();
            PicV->SetVectorTool(0);
            PicV->SetMouseInteract(miNone);
            PicV->SetCursor(1238);
            break;
        default:
            if (PicV->Selected())
                PicV->Deselect();
            PicV->SetMouseInteract(miNone);
            PicV->EndTextEdit();
            L.UnselectAllObjects();
            PicV->SetVectorTool(t.Bit);
            break;
        }
        CurrentTool = tool;
        ToolButtons[size_t(tool)]->setChecked(true);
        if (tool != btSelectObject && tool != btSelectImage && tool != btFloodFill) {
            PicV->SetCursor(t.Cursor);
            ApplyToolSettings();
            if (t.TemplateW > 0) {
                L.SetObjectWidth(kPxVTemplate, t.TemplateW);
                L.SetObjectHeight(kPxVTemplate, t.TemplateH);
            }
        }
        UpdatePage();
    } catch (...) {
    }
}

void TTextBoard::SetToolCursor()
{
    const unsigned tools = PicV->GetVectorTool();
    int c = crDefault;
    if (BntSelectImage->isChecked())
        c = 1780;
    else if (BntFloodFill->isChecked())
        c = 1238;
    else if (tools == 1024)
        c = 1233;
    else if (tools == 4 || tools == 8 || tools == 16 || tools == 32 || tools == 4096)
        c = 1780;
    PicV->SetCursor(c);
}

void TTextBoard::OnBeforeNewObject()
{
    for (QToolButton *b : {BntSelectObject, BntSelectImage, BntPolyline, BntLMarker, BntFloodFill, BntWatermark})
        if (b->isChecked())
            return;
    ApplyToolSettings();
}

void TTextBoard::OnNewObject()
{
    try {
        const unsigned tools = PicV->GetVectorTool();
        if (tools == 1024) {
            ChooseTool(BntPolyline->isChecked() ? btPolyline : btLMarker);
        } else if (tools == 32) {
            PicV->SetVectorTool(128);
            PicV->SetCursor(crDefault);
            BntSelectObject->setChecked(true);
            CurrentTool = btSelectObject;
        }
    } catch (...) {
    }
}

void TTextBoard::UpdatePagePanelTimerTimer()
{
    if (isVisible())
        UpdatePage();
}

// ---- Changes ---------------------------------------------------------------------------

bool TTextBoard::HasChanges()
{
    try {
        PicV->EndTextEdit();
    } catch (...) {
        return false;
    }
    if (Drawing)
        return ObjectsChanged || BitmapChanged || Undo->ObjectsChanged || Undo->BitmapChanged;
    return Undo->UndoIndex > 0;
}

// ---- Closing ---------------------------------------------------------------------------

bool TTextBoard::Ask(const QString &text)
{
    BeginChildDialog();
    bool yes = false;
    if (QuestionHook)
        yes = QuestionHook(text);
    else
        yes = QMessageBox::question(this, windowTitle(), text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    EndChildDialog();
    return yes;
}

void TTextBoard::BntCancelClick() { close(); }

void TTextBoard::EscapeKey()
{
    const bool editing = PicV->IsEditingText();
    if (editing) {
        PicV->EndTextEdit();
        return;
    }
    const bool remind = MainPanel && MainPanel->Settings() && MainPanel->Settings()->RemindSave;
    // HasChanges only when it can matter: it ends a text edit.
    const bool changes = !StandAlone && remind && HasChanges();
    const int q = BoardCloseQuestion(bcEsc, StandAlone, changes, remind, false);
    if (q == 1 && !Ask(kQuitQuestion))
        return;
    close();
}

void TTextBoard::reject() { EscapeKey(); }

bool TTextBoard::FormCloseQuery()
{
    if (!StandAlone)
        return true;
    const bool remind = MainPanel && MainPanel->Settings() && MainPanel->Settings()->RemindSave;
    const int q = BoardCloseQuestion(bcCloseQuery, true, remind && HasChanges(), remind, false);
    return q != 2 || Ask(kDiscardQuestion);
}

void TTextBoard::closeEvent(QCloseEvent *e)
{
    if (Closed_) {
        e->accept();
        return;
    }
    if (!SkipCloseQuery_ && !FormCloseQuery()) {
        e->ignore();
        return;
    }
    FormClose();
    Closed_ = true;
    e->accept();
    QDialog::done(QDialog::Rejected);
}

void TTextBoard::FormClose()
{
    try {
        PicV->EndTextEdit();
    } catch (...) {
    }
    StoreSettings();
    try {
        PicV->Layer().RemoveAllObjects();
        PicV->Clear();
    } catch (...) {
    }
}

void TTextBoard::FormDestroy()
{
    if (Destroyed_)
        return;
    Destroyed_ = true;
    try {
        // The layer outlives this body (it is a child widget): it must not call back.
        if (PicV) {
            PicV->EndTextEdit();
            TVectLayer &L = PicV->Layer();
            L.OnSelectObject = nullptr;
            L.OnVectorialChanged = nullptr;
            L.OnBeforeVectorialChanged = nullptr;
            L.OnBeforeNewObject = nullptr;
            L.OnNewObject = nullptr;
            L.OnBeforeActivateTextEdit = nullptr;
            L.OnActivateTextEdit = nullptr;
            L.OnDeactivateTextEdit = nullptr;
            L.OnTextEditCursorMoved = nullptr;
        }
        if (TextOptions) {
            TextOptions->hide();
            delete TextOptions;
            TextOptions = nullptr;
        }
        if (Undo)
            Undo->HandBack(Drawing.get());
    } catch (...) {
    }
}

// ---- Undo history --------------------------------------------------------------------------

bool TTextBoard::HasBitmapSteps() const { return Undo && Undo->HasBitmapSteps(); }

void TTextBoard::PushUndo(bool withPicture)
{
    if (Undo)
        Undo->PushUndo(withPicture);
}

void TTextBoard::UpdateUndoButtons()
{
    if (Undo)
        Undo->UpdateUndoButtons();
}

void TTextBoard::BntUndoClick()
{
    try {
        Undo->Undo();
        UpdatePage();
    } catch (...) {
    }
}

void TTextBoard::BntRedoClick()
{
    try {
        Undo->Redo();
        UpdatePage();
    } catch (...) {
    }
}

void TTextBoard::LoadLastObjectsTimer()
{
    LoadLastObjects->stop();
    try {
        if (!Drawing)
            return;
        LoadDrawingObjects(*PicV, *Undo, *Drawing);
        ObjectsChanged = false; // loading does not count as a change
    } catch (...) {
    }
}

// ---- OK ---------------------------------------------------------------------------------------

void TTextBoard::BntOKClick()
{
    try {
        TDrawingMergeArgs args;
        args.Board = PicV;
        args.Undo = Undo.get();
        args.SourceView = SourceView;
        args.Drawings = Drawings;
        args.Drawing = &Drawing;
        args.StandAlone = StandAlone;
        args.HasChanges = HasChanges();
        const TDrawingMergeResult merged = MergeDrawing(args);
        if (merged.Failed)
            return; // a burn that did not draw every object leaves the board open as it was
        if (merged.Merged && MainPanel)
            MainPanel->BoardApplied = true;
        const int x0 = merged.ScrollX, y0 = merged.ScrollY;
        const double z = merged.Zoom;
        // 1.
        if (z >= 100 && TargetView) {
            try {
                if (TargetView->Zoom() != 100)
                    TargetView->SetZoom(100);
                const QPoint p = BoardScrollAtOK(x0, y0, z, TargetView->Zoom());
                TargetView->SetViewXY(p.x(), p.y());
            } catch (...) {
            }
        }
        // 2.
        if (!StandAlone) {
            close();
            return;
        }
        // 3.
        BeginChildDialog();
        bool saved = false;
        if (StandAloneSaveHook) {
            saved = StandAloneSaveHook(*this);
        } else if (MainPanel && MainPanel->EditorWin) {
            if (auto *win = qobject_cast<TMainWin *>(MainPanel->EditorWin.data()); win && win->EditorFrame) {
                win->EditorFrame->BntSaveClick(win->EditorFrame->BntSave);
                saved = win->EditorFrame->SaveSucceeded;
            }
        }
        EndChildDialog();
        if (saved) {
            SkipCloseQuery_ = true;
            close();
            return;
        }
        // Not saved: the merge is taken back and the board stays open.
        if (merged.StandAloneStepSaved && SourceView) {
            TPxBitmap before;
            if (SourceView->Proc().UndoList().Count() > 0 && SourceView->Proc().GetUndoBitmap(0, before)) {
                SourceView->Proc().ClearUndo();
                SourceView->SetBitmap(std::move(before));
            }
            if (MainPanel)
                MainPanel->BoardApplied = false;
        }
    } catch (...) {
    }
}

// ---- Opening -----------------------------------------------------------------------------------

bool OpenDrawingBoard(TPicView &V, QObject *sender, TDrawingList &drawings, QWidget *owner)
{
    if (!CanOpenDrawingBoard(V))
        return false;
    TTextBoard board(owner);
    // 1.
    auto *senderView = qobject_cast<TPicView *>(sender);
    board.TargetView = senderView ? senderView : &V;
    board.SourceView = &V;
    board.Drawings = &drawings;
    // 2.
    if (MainPanel)
        MainPanel->LoadCustomCursors();
    // 2.-5.
    board.Drawing = PrepareDrawingOpening(*board.PicV, *board.Undo, V, drawings);
    // 6.
    auto *win = qobject_cast<TMainWin *>(owner);
    if (!win && MainPanel && owner == static_cast<QWidget *>(MainPanel))
        win = qobject_cast<TMainWin *>(MainPanel->EditorWin.data());
    const bool prev = win ? win->ModalDialogUp : false;
    if (win)
        win->ModalDialogUp = true;
    board.exec();
    if (win)
        win->ModalDialogUp = prev;
    if (MainPanel)
        MainPanel->LoadCustomCursors();
    return true;
}
