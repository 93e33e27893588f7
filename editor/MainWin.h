#pragma once
// The window that shows one editor: its size and place (remembered between sessions),
// the window keys, the question before a changed image is closed, the flag that tells
// the program a modal dialog is up over the editor, and dialog centring on its monitor.

#include "editor/EditorGeometry.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QTimer;
class TForegroundKeeper;
class TimgFrame;
class TProgramSettings;

class TMainWin;
// The newest editor window; null once that window is gone.
extern TMainWin *MainWin;

class TMainWin : public QWidget {
    Q_OBJECT
public:
    explicit TMainWin(TProgramSettings &settings, QWidget *parent = nullptr);
    ~TMainWin() override;

    // The screens the placement reads; tests put their own desktop here.
    static std::function<TEditorScreens()> ScreensHook;
    static TEditorScreens CurrentScreens();

    TimgFrame *EditorFrame = nullptr;
    // Set while a modal dialog, message box, board, tool or output window is up.
    bool ModalDialogUp = false;
    QString BaseCaption;
    QWidget *MPanel = nullptr;
    // Brings a child dialog forward 30 ms after this window was activated; its timer is
    // SetForegroundTimer.
    TForegroundKeeper *ForegroundKeeper = nullptr;
    QTimer *SetForegroundTimer = nullptr;
    TProgramSettings &Settings() const { return *Settings_; }
    // Where the window was placed at creation.
    const TEditorPlacement &Placement() const { return Placement_; }

    // Places the form in the middle of the monitor that shows this window.
    void CenterFormOnMonitor(QWidget *form) const;
    // Grows the form's outer size so that its client area is width x height.
    static void SetFormClientSize(QWidget *form, int width, int height);

    void FormShow();
    void FormActivate();
    // True when the window may close (the save question).
    bool FormCloseQuery();
    void FormClose();
    void SetForegroundTimerTimer();
    // Handles the window keys; true when the key was used.
    bool FormKeyDown(int key, Qt::KeyboardModifiers shift);

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void FormCreate();

    TProgramSettings *Settings_ = nullptr;
    TEditorPlacement Placement_;
    bool ActivatedOnce_ = false;
    bool FrameParented_ = false;
};
