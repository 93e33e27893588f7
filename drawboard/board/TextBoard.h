#pragma once
// The drawing board: a maximised modal window that shows a copy of a picture on a
// vector-object layer, with tool buttons, one property page per tool, the text style
// window, and OK that burns the objects into the caller's picture. Opened by the
// editor's draw command (and, through it, the e-mail window) and the scanner board.

#include "editor/DrawingList.h"
#include "shell/KorvexUtils.h"

#include <QDialog>
#include <QPoint>
#include <QSize>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QAction;
class QKeyEvent;
class QLabel;
class QMenu;
class QMouseEvent;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QTimer;
class QToolButton;
class TColorPanel;
class TKorvexTrackBar;
class TMySpinEdit;
class TPicVect;
class TPicView;
class TTextOptionsWin;
class TTextBoardSettings;
class TBoardUndo;

// ---- Tables of the window (plain values, so that tests read them) ----------------------

enum TBoardTool : int {
    btSelectObject, btSelectImage, btText, btLine, btPolyline, btRectangle1, btRectangle2,
    btEllipse1, btEllipse2, btLMarker, btMarker, btFloodFill, btWatermark, btToolCount
};

struct TBoardToolInfo {
    const char *Button; // control name
    const char *Hint;
    int Key;            // Qt key, 0 none
    unsigned Bit;       // the layer's tool bit
    int Cursor;         // cursor number (0 the arrow)
    int TemplateW, TemplateH; // template size, 0 none
    int Page;           // -1: decided by the selection
    int Top;            // the button's top, in 30-pixel steps from t
};
const TBoardToolInfo &BoardToolInfo(int tool);

// The board opened by the panel over a hidden editor window works alone: OK saves.
bool BoardIsStandAlone(bool ownerIsPanel, bool editorExists, bool editorVisible);
// The window's restored size on a monitor of that size.
QSize BoardRestoredSize(QSize monitor, QSize designed = QSize(924, 601));
// The top of the first tool button.
int BoardToolTop(int clientHeight);
// Where the layer scrolls at show: the target's scroll position at 100 %.
QPoint BoardScrollAtShow(int viewX, int viewY, double zoom);
// Where the target scrolls at OK (its zoom then 100 %), from the layer's position and zoom.
QPoint BoardScrollAtOK(int x0, int y0, double z, double targetZoom);
// Opacity slider position (0..100) and alpha (0..255), halves to even.
int BoardAlphaOfPosition(int p);
int BoardPositionOfAlpha(int a);
// Which question closing asks: 0 none (closes), 1 "您确定要退出并放弃更改吗？" (Esc),
// 2 "您确定要退出并丢弃图像吗？" (stand-alone close); -1 Esc only ends the text edit.
enum TBoardCloseWay { bcEsc, bcCloseQuery };
int BoardCloseQuestion(TBoardCloseWay way, bool standAlone, bool hasChanges, bool remindSave, bool editingText);
// Size of a text object when its background is turned on or off with border width w.
int BoardTextBackgroundSize(int size, int w, bool on);

class TTextBoard : public QDialog {
    Q_OBJECT
public:
    // `owner`: the editor window, or the panel for the stand-alone board and the scanner's.
    explicit TTextBoard(QWidget *owner);
    ~TTextBoard() override;

    // ---- What the opener sets
    TPicView *SourceView = nullptr;
    TPicView *TargetView = nullptr;
    TDrawingList *Drawings = nullptr;
    std::shared_ptr<TDrawBoardObject> Drawing;

    // ---- State
    QWidget *Owner = nullptr;
    bool StandAlone = false;
    bool Shown = false;
    bool ChildDialogUp = false;
    bool LoadingPage = false;
    bool ObjectsChanged = false;
    bool BitmapChanged = false;
    int CurrentPage = -1;
    int CurrentTool = btSelectObject;
    // The shadow of each tool page 1..10 (0 unused).
    std::array<TShadowParams, 11> Shadows{};
    int PasteCount = 1;
    // The screen point of the last press (none between a release and the next press)
    // and the layer's scroll position then.
    std::optional<QPoint> DownPoint;
    QPoint DownViewPos{-1, -1};
    QString CaptionText;
    bool FirstActivationDone = false;

    // ---- Controls
    TPicVect *PicV = nullptr;
    TTextOptionsWin *TextOptions = nullptr;
    std::array<QToolButton *, btToolCount> ToolButtons{};
    QButtonGroup *ToolGroup = nullptr, *ZoomGroup = nullptr;
    QToolButton *BntSelectObject = nullptr, *BntSelectImage = nullptr, *BntText = nullptr, *BntLine = nullptr,
                *BntPolyline = nullptr, *BntRectangle1 = nullptr, *BntRectangle2 = nullptr, *BntEllipse1 = nullptr,
                *BntEllipse2 = nullptr, *BntLMarker = nullptr, *BntMarker = nullptr, *BntFloodFill = nullptr,
                *BntWatermark = nullptr;
    QToolButton *BntOriginalSize = nullptr, *BntZoomIn = nullptr, *BntFit = nullptr;
    QToolButton *BntDelete = nullptr, *BntUndo = nullptr, *BntRedo = nullptr, *BntExpandCanvas = nullptr;
    QPushButton *BntOK = nullptr, *BntCancel = nullptr;
    QWidget *PagesPanel = nullptr;
    QTabBar *PageTab = nullptr;
    QStackedWidget *Pages = nullptr;
    std::array<QWidget *, 13> Page{};
    QTimer *UpdatePagePanelTimer = nullptr, *LoadLastObjects = nullptr, *SetForegroundTimer = nullptr;

    // Page 0 and 11
    QLabel *TipText = nullptr, *TipText2 = nullptr;
    // Page 1 (text)
    QCheckBox *ChkTextBackground = nullptr, *TextRoundCorner = nullptr, *TextShadow = nullptr;
    TColorPanel *TextBorderColor = nullptr, *TextBackgroundColor = nullptr;
    TMySpinEdit *TextWeight = nullptr, *TextSpace = nullptr;
    TKorvexTrackBar *TextTrans = nullptr;
    QToolButton *BntTextShadowSettings = nullptr;
    QLabel *Label24 = nullptr, *Label26 = nullptr, *Label27 = nullptr;
    // Page 2 (pencil)
    TColorPanel *FreeHandColor = nullptr;
    TMySpinEdit *FreeHandWeight = nullptr;
    TKorvexTrackBar *FreeHandTrans = nullptr;
    QCheckBox *FreeHandShadow = nullptr;
    QToolButton *BntFreehandShadowSettings = nullptr;
    // Page 3 (line)
    TColorPanel *SLineColor = nullptr;
    TMySpinEdit *SLineWeight = nullptr;
    QCheckBox *SLineArrow = nullptr, *SLineShadow = nullptr;
    TKorvexTrackBar *SLineTrans = nullptr;
    QToolButton *BntSLineShadowSettings = nullptr;
    // Page 4 (rectangle outline)
    TColorPanel *RectColor = nullptr;
    TMySpinEdit *RectWeight = nullptr;
    QCheckBox *RectRoundCorner = nullptr, *RectShadow = nullptr;
    TKorvexTrackBar *RectTrans = nullptr;
    QToolButton *BntRectShadowSettings = nullptr;
    // Page 5 (filled rectangle)
    TColorPanel *Rect2FColor = nullptr, *Rect2BColor = nullptr;
    TMySpinEdit *Rect2Weight = nullptr;
    QCheckBox *Rect2RoundCorner = nullptr, *Rect2Shadow = nullptr;
    TKorvexTrackBar *Rect2Trans = nullptr;
    QToolButton *BntRect2ShadowSettings = nullptr;
    // Page 6 (outline ellipse)
    TColorPanel *EllipseColor = nullptr;
    TMySpinEdit *EllipseWeight = nullptr;
    TKorvexTrackBar *EllipseTrans = nullptr;
    QCheckBox *EllipseShadow = nullptr;
    QToolButton *BntEllipseShadowSettings = nullptr;
    // Page 7 (filled ellipse)
    TColorPanel *Ellipse2FColor = nullptr, *Ellipse2BColor = nullptr;
    TMySpinEdit *Ellipse2Weight = nullptr;
    TKorvexTrackBar *Ellipse2Trans = nullptr;
    QCheckBox *Ellipse2Shadow = nullptr;
    QToolButton *BntEllipse2ShadowSettings = nullptr;
    // Page 8 (rectangle highlighter)
    TColorPanel *MarkerColor = nullptr;
    TKorvexTrackBar *MarkerTrans = nullptr;
    QCheckBox *MarkerBlur = nullptr, *MarkerShadow = nullptr;
    QToolButton *BntMarkerShadowSettings = nullptr;
    // Page 9 (watermark)
    QCheckBox *WatermarkBackground = nullptr, *WatermarkShadow = nullptr;
    TKorvexTrackBar *WatermarkTrans = nullptr;
    QToolButton *BntWatermarkShadowSettings = nullptr;
    // Page 10 (line highlighter)
    TColorPanel *FreeHand2Color = nullptr;
    TMySpinEdit *FreeHand2Weight = nullptr;
    TKorvexTrackBar *FreeHand2Trans = nullptr;
    QCheckBox *Freehand2Blur = nullptr, *FreeHand2Shadow = nullptr;
    QToolButton *BntFreehand2ShadowSettings = nullptr;
    // Page 12 (fill)
    TColorPanel *FillWithColor = nullptr;
    QToolButton *SpeedButton10 = nullptr;

    // ---- Life cycle (the window's events)
    void FormCreate();
    void FormShow();
    void FormActivate();
    void FormResize();
    bool FormCloseQuery();
    void FormClose();
    void FormDestroy();
    void BntOKClick();
    void BntCancelClick();
    // Esc while the board has the keys.
    void EscapeKey();

    // ---- Tools
    void ChooseTool(int tool);
    void SetToolCursor();
    void OnBeforeNewObject();
    void OnNewObject();
    void UpdatePagePanelTimerTimer();

    // ---- Changes and the undo history
    std::unique_ptr<TBoardUndo> Undo;
    bool HasChanges();
    bool HasBitmapSteps() const;
    void PushUndo(bool withPicture);
    void UpdateUndoButtons();
    void BntUndoClick();
    void BntRedoClick();
    // Reloads a reopened drawing's objects 50 ms after show.
    void LoadLastObjectsTimer();
    void BeginChildDialog() { ChildDialogUp = true; }
    void EndChildDialog() { ChildDialogUp = false; }

    // ---- Pages and settings (BoardPages.cpp)
    void LoadSettings();
    void StoreSettings();
    void ApplyToolSettings();
    void ShowPage(int n);
    void UpdatePage();
    int PageOfObject(int index) const;
    int SingleSelectedObject() const;
    int SelectedObjectPage() const;
    void LoadPageFromObject(int page);
    void LayoutTextPage();
    void PenColorClick(TColorPanel *panel);
    void BrushColorClick(TColorPanel *panel);
    void TextBorderColorClick();
    void FillWithColorClick();
    void SpeedButton10Click();
    void PenWidthChange(TMySpinEdit *edit);
    void TransparencySliderChange(TKorvexTrackBar *slider);
    void ShadowBoxClick(QCheckBox *box);
    void BntShadowSettingsClick(int page);
    void SLineArrowClick();
    void RectRoundCornerClick(QCheckBox *box);
    void MarkerBlurClick(QCheckBox *box);
    void TextSpaceChange();
    void ChkTextBackgroundClick();
    void WatermarkBackgroundClick();
    // The slider and shadow box of a page, the page of a control.
    TKorvexTrackBar *TransSlider(int page) const;
    QCheckBox *ShadowBox(int page) const;

    // A page control's value, which `set` writes into the object of an index: into the one
    // selected object of a page (where `onObject` agrees, after an undo step when `step`),
    // then into the next object's template. Nothing while a page loads.
    void ChangeObjectAndTemplate(const std::function<void(int object)> &set,
                                 const std::function<bool(int object)> &onObject = {}, bool step = true);
    // Runs the colour dialog with ChildDialogUp set; true with the chosen colour.
    bool RunColorDialog(TColorPanel *panel);
    // The shadow dialog (tests answer it): true with the record when accepted.
    static std::function<bool(QWidget *owner, TShadowParams &p)> ShadowDialogHook;
    // Questions of the board (tests answer them): true for Yes.
    static std::function<bool(const QString &text)> QuestionHook;
    bool Ask(const QString &text);

    // The stand-alone save (tests answer it): true when the picture was saved.
    static std::function<bool(TTextBoard &board)> StandAloneSaveHook;

    // ---- Keys, mouse, zoom and menus (BoardKeys.cpp)
    // The window's own keys, whichever control has the focus; true when taken.
    bool FormKeyDown(int key, Qt::KeyboardModifiers shift);
    // The layer's keys (it has the focus); true when taken.
    bool PicVKeyDown(QKeyEvent *e);
    void ArrowKey(int key, Qt::KeyboardModifiers shift);
    // Tab's tool cycle; true when Tab was taken.
    bool TabKey(bool shift);
    void PicVMouseDown(QMouseEvent *e);
    void PicVMouseMove(QMouseEvent *e);
    void PicVMouseUp(QMouseEvent *e);
    void PicVDblClick(QMouseEvent *e);
    void PicVMouseWheel(bool up, Qt::KeyboardModifiers shift, QPoint client);
    // True in canvas mode: the select-canvas tool with a rectangle selection.
    bool CanvasMode() const;
    void SelectToolUnlessMatching(int object);
    bool IsShapeTool() const;
    int ToolPage() const;
    // Zoom commands; `atMouse` for keys and the wheel, else about the centre.
    void BntOriginalSizeClick(bool atMouse = false);
    void BntZoomInClick(bool atMouse = false);
    void BntFitClick();
    double FitZoom() const;
    void SetZoomAt(bool atMouse, double z);
    // Where the view scrolls to put the object's centre in its middle at `zoom`.
    QPoint ObjectCentreScroll(int object, double zoom) const;
    // The two context menus, updated for the pointer's place (tests read them).
    QMenu *ObjectMenu = nullptr, *ObjectMenu2 = nullptr;
    QAction *EditText1 = nullptr, *ActualSize1 = nullptr, *BringFront1 = nullptr, *SendBack1 = nullptr,
            *Cut1 = nullptr, *Copy1 = nullptr, *Paste1 = nullptr, *Delete1 = nullptr, *Flatten2 = nullptr;
    QAction *Crop1 = nullptr, *Blur1 = nullptr, *N3 = nullptr, *Cut2 = nullptr, *Copy2 = nullptr,
            *Paste2 = nullptr, *Delete2 = nullptr, *Flatten1 = nullptr, *Flatten3 = nullptr;
    // Sets the items' visible and enabled states; returns the menu to pop up at a right
    // click (null when none).
    QMenu *PrepareContextMenu();
    // Pops a menu up (tests take it instead).
    static std::function<void(QMenu *menu, QPoint screen)> PopupHook;

    // ---- Canvas, clipboard and object commands (BoardCommands.cpp)
    void BntDeleteClick();
    void CopySelection();
    void CutSelection();
    void PasteFromClipboard();
    // A left click with the fill tool at the layer's client point.
    void FloodFillAtPoint(int x, int y);
    void Crop1Click();
    void Blur1Click();
    void BntExpandCanvasClick();
    void BntWatermarkClick();
    enum TMergeWhich { mwAll, mwSelected, mwOne };
    void MergeObjects(TMergeWhich which);
    void Flatten1Click();
    void Flatten2Click();
    void Flatten3Click();
    void BringFront1Click();
    void SendBack1Click();
    // The selected object to the top (front) or the bottom of the drawing order.
    void MoveSelectedToEnd(bool front);
    void ActualSize1Click();
    void EditText1Click();
    // The watermark's file dialog (tests answer it): the chosen file, empty when cancelled.
    static std::function<QString(TTextBoard &board, const QString &start)> WatermarkDialogHook;
    // The canvas dialog (tests run it): called with the dialog set up, returns accepted.
    static std::function<bool(QDialog &dialog)> ExpandCanvasHook;

    bool eventFilter(QObject *watched, QEvent *e) override;

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void changeEvent(QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void reject() override;

private:
    void BuildWindow();
    void BuildPages();
    void ConnectLayer();
    // Keys, mouse and menus joined to the layer (BoardKeys.cpp).
    void ConnectInput();
    void BuildMenus();
    // The watermark page's shadow, opacity and background onto the template.
    void WatermarkTemplate(int width, int height, const QString &styleText);
    void ApplyShadow(int page, QCheckBox *box);
    // The one selected object with a page, else -1 (changes go to it).
    int ChangeTarget() const;
    void ObjectChanged();
    bool SkipCloseQuery_ = false;
    bool Destroyed_ = false;
    bool ShowRan_ = false;
    bool Closed_ = false;
};

// The board's settings object (loaded on first use).
TTextBoardSettings *BoardSettings();

// Opens the drawing board on the view V (the editor's view, or the scanner's) as the
// editor's draw command does: `sender` is the view to take zoom and scroll from when it is
// an image view; `drawings` the caller's kept drawings; `owner` the board's owner.
// Nothing happens for an empty picture. True when the board ran.
bool OpenDrawingBoard(TPicView &V, QObject *sender, TDrawingList &drawings, QWidget *owner);
