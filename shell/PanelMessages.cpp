#include "shell/PanelMessages.h"

#include "platform/ipc/MessageWindow.h"

#include <QCoreApplication>

TPanelRequest PanelRequestOfText(const QString &text)
{
    if (text == QString::fromUtf8("显示我"))
        return TPanelRequest::ShowMe;
    if (text == QLatin1String("BLQuitNow"))
        return TPanelRequest::QuitNow;
    if (text == QLatin1String("PlaySound_3"))
        return TPanelRequest::PlaySound3;
    if (text == QLatin1String("PlaySound_4"))
        return TPanelRequest::PlaySound4;
    return TPanelRequest::None;
}

void DispatchPanelMessage(TPanelHost &panel, const QString &text)
{
    try {
        switch (PanelRequestOfText(text)) {
        case TPanelRequest::ShowMe:
            if (panel.Ready() && !panel.PanelShown())
                panel.ShowFromNotificationArea();
            break;
        case TPanelRequest::QuitNow: QCoreApplication::quit(); break;
        case TPanelRequest::PlaySound3: panel.PlayNotifySound(3, true); break;
        case TPanelRequest::PlaySound4: panel.PlayNotifySound(4, false); break;
        case TPanelRequest::None: break;
        }
    } catch (...) {
    }
}

void SendToPanelWindow(const QString &text)
{
    SendTextToWindow(QString::fromLatin1(kPanelWindowClass), text);
}

void SendToRecorderWindow(const QString &text)
{
    SendTextToWindow(QString::fromLatin1(kRecorderWindowClass), text);
}

void SendShowMeToRunningCopy()
{
    const QString showMe = QString::fromUtf8("显示我");
    if (SendTextToWindow(QString::fromLatin1(kRecorderWindowClass), showMe) == TSendResult::NoWindow)
        SendToPanelWindow(showMe);
}
