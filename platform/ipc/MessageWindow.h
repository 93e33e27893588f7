#pragma once
// Text messages between the program's processes, in place of window-class lookup and
// WM_COPYDATA: a window class is a per-user local socket of that name. A message is
// a 4-byte little-endian length and that many bytes of UTF-8; the receiver answers one
// byte once its handler has returned, so the sender waits as for a synchronous send.

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

class TMessageWindow : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxMessageBytes = 4096;

    explicit TMessageWindow(QObject *parent = nullptr);
    ~TMessageWindow() override;

    // Starts receiving as window class `className`. False when another live window of
    // that class exists or the socket cannot be made private to this user.
    bool Create(const QString &className);
    void Close();
    QString SocketPath() const { return Path; }

signals:
    // One message; the sender is released when the connected slots return.
    void TextReceived(const QString &text);

private:
    void OnNewConnection();
    void OnReadyRead(QLocalSocket *socket);
    QLocalServer *Server = nullptr;
    QString Path;
};

enum class TSendResult { NoWindow, Delivered, Failed };

// True when a live window of `className` answers.
bool MessageWindowExists(const QString &className);

// Sends `text` to the window of `className` and waits (up to `timeoutMs`) until its
// handler has run. NoWindow when there is none.
TSendResult SendTextToWindow(const QString &className, const QString &text, int timeoutMs = 15000);
