#pragma once
// A window that has a child dialog up brings that dialog forward 30 ms after the window
// itself was activated, so the dialog is never left behind its owner. The editor window and
// the images-to-PDF converter share it.

#include <QObject>

#include <functional>

class QTimer;
class QWidget;

class TForegroundKeeper : public QObject {
    Q_OBJECT
public:
    TForegroundKeeper(QWidget *window, std::function<bool()> childDialogUp);

    QTimer *Timer() const { return Timer_; }
    // The window was activated: with a child dialog up, the timer starts at 30 ms.
    void WindowActivated();
    // The tick: stops the timer; when the window is visible and a child dialog is still up,
    // the modal child is raised and activated.
    void Tick();

private:
    QWidget *Window_;
    std::function<bool()> ChildUp_;
    QTimer *Timer_;
};
