#pragma once
// The drawing board's stay-on-top text style window "文本样式": shown while a text
// object is edited in place, it shows the format at the caret and applies a change to
// the edited text's selection. Its controls also hold the board's text defaults.

#include <QPoint>
#include <QRect>
#include <QWidget>

#include <functional>

class QComboBox;
class QToolBar;
class QToolButton;
class TColorPanel;
class TPicVect;
class TUpDown;

class TTextOptionsWin : public QWidget {
    Q_OBJECT
public:
    explicit TTextOptionsWin(QWidget *owner);
    ~TTextOptionsWin() override;

    // Re-entry guard.
    bool Updating = false;
    TPicVect *Layer = nullptr;
    std::function<void()> OnBeforeDialog, OnAfterDialog;

    QToolBar *StandardToolBar = nullptr;
    QToolButton *BntFont = nullptr;
    QComboBox *FontName = nullptr;
    QComboBox *FontSize = nullptr;
    TUpDown *FontSizeUpDown = nullptr;
    QToolButton *BoldButton = nullptr, *ItalicButton = nullptr, *UnderlineButton = nullptr;
    QToolButton *LeftAlign = nullptr, *CenterAlign = nullptr, *RightAlign = nullptr, *JustifyAlign = nullptr;
    TColorPanel *ColorSelect = nullptr;

    void FillFontNames();
    // Top right of the monitor that shows `form`.
    void PlaceAtMonitorTopRight(QWidget *form);
    void FormShow();
    void ShowCaretFormat();
    void Controls2Text(QObject *control);
    void StoreStyleStates();
    void ColorSelectClick();
    void BntFontClick();
    void FontSizeChange();
    void FontSizeUpDownClick();
    void FontSizeClick();
    void FontNameClick();

    // The name box shows `face`; a face installed here only under another name shows the
    // face the text is drawn in, while the name kept for the text stays `face`.
    void SelectFace(const QString &face);
    // The face the controls stand for: the kept name while its stand-in is shown.
    QString FaceName() const;
    // The size box's text and the arrows' position.
    void SetFontSizeValue(int size);
    // The alignment buttons: object alignment numbers (0 left, 1 right, 2 centred, 3 justified).
    void SetAlignment(int objectAlign);
    // -1 when none is down.
    int Alignment() const;
    // A button's last known state (its Tag).
    static bool Tag(const QToolButton *b);
    static void SetTag(QToolButton *b, bool on);

    // The font dialog (tests answer it): true with the chosen font.
    static std::function<bool(QWidget *owner, QFont &font)> FontDialogHook;

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void FocusLayer();
    QString StandInFor_;
    int StandInIndex_ = -1;
};

// Where the window goes: the monitor's top + 33 (+ 4 at 120 dpi or more), and its right
// edge less the window, a vertical scroll bar and 12.
QPoint TextOptionsTopRight(const QRect &monitor, int dpi, int windowWidth, int scrollBarWidth);
// The window's top after keeping it off the edited text: `win` the window (screen),
// `editor` the memo editor (screen), `layerBottom` the layer's client bottom (screen).
int TextOptionsTopClearOfEditor(const QRect &win, const QRect &editor, int layerBottom, int monitorTop);
// Point size and the font's pixel height (negative) at the board's 96 dpi.
int FontHeightOfSize(int size);
int FontSizeOfHeight(int height);
