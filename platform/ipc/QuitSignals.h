#pragma once
// Ends the event loop when the session or the user stops the process (SIGTERM, SIGINT,
// SIGHUP), so that the normal shut-down runs and the settings are saved. One at a time.

#include <QObject>

class QSocketNotifier;

class TQuitOnSignals : public QObject {
public:
    explicit TQuitOnSignals(QObject *parent = nullptr);
    ~TQuitOnSignals() override;

private:
    QSocketNotifier *Notifier = nullptr;
};
