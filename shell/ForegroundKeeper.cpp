#include "shell/ForegroundKeeper.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

TForegroundKeeper::TForegroundKeeper(QWidget *window, std::function<bool()> childDialogUp)
    : QObject(window), Window_(window), ChildUp_(std::move(childDialogUp)), Timer_(new QTimer(this))
{
    Timer_->setSingleShot(true);
    connect(Timer_, &QTimer::timeout, this, [this] { Tick(); });
}

void TForegroundKeeper::WindowActivated()
{
    if (ChildUp_ && ChildUp_())
        Timer_->start(30);
}

void TForegroundKeeper::Tick()
{
    Timer_->stop();
    if (Window_->isVisible() && ChildUp_ && ChildUp_()) {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            modal->raise();
            modal->activateWindow();
        }
    }
}
