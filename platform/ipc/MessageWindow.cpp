#include "platform/ipc/MessageWindow.h"

#include "platform/ipc/IpcFolder.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>
#include <QVariant>

#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kClientTimeoutMs = 5000; // a sender that stalls is dropped
const char kSizeProperty[] = "blcMessageSize";

// The peer runs as this user (the socket's rights already say so; this checks the peer itself).
bool PeerIsThisUser(QLocalSocket *socket)
{
    struct ucred cred {};
    socklen_t len = sizeof cred;
    const int fd = int(socket->socketDescriptor());
    return fd >= 0 && ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::getuid();
}

} // namespace

TMessageWindow::TMessageWindow(QObject *parent) : QObject(parent) {}

TMessageWindow::~TMessageWindow() { Close(); }

bool TMessageWindow::Create(const QString &className)
{
    Close();
    const QString path = IpcPath(className);
    if (path.isEmpty())
        return false;
    if (MessageWindowExists(className))
        return false;
    QLocalServer::removeServer(path); // a file left by a copy that died
    Server = new QLocalServer(this);
    Server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!Server->listen(path) || !IsPrivateSocket(path)) {
        Close();
        return false;
    }
    Path = path;
    connect(Server, &QLocalServer::newConnection, this, &TMessageWindow::OnNewConnection);
    return true;
}

void TMessageWindow::Close()
{
    if (Server) {
        Server->close();
        delete Server;
        Server = nullptr;
    }
    Path.clear();
}

void TMessageWindow::OnNewConnection()
{
    while (Server && Server->hasPendingConnections()) {
        QLocalSocket *s = Server->nextPendingConnection();
        if (!PeerIsThisUser(s)) {
            s->abort();
            s->deleteLater();
            continue;
        }
        connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        connect(s, &QLocalSocket::readyRead, this, [this, s] { OnReadyRead(s); });
        auto *stall = new QTimer(s);
        stall->setSingleShot(true);
        connect(stall, &QTimer::timeout, s, [s] { s->abort(); });
        stall->start(kClientTimeoutMs);
        if (s->bytesAvailable() > 0)
            OnReadyRead(s);
    }
}

void TMessageWindow::OnReadyRead(QLocalSocket *socket)
{
    QPointer<QLocalSocket> s(socket);
    QVariant sizeVar = s->property(kSizeProperty);
    if (!sizeVar.isValid()) {
        if (s->bytesAvailable() < 4)
            return;
        const QByteArray head = s->read(4);
        const quint32 n = quint32(uint8_t(head[0])) | quint32(uint8_t(head[1])) << 8
            | quint32(uint8_t(head[2])) << 16 | quint32(uint8_t(head[3])) << 24;
        if (n > quint32(MaxMessageBytes)) {
            s->abort();
            return;
        }
        s->setProperty(kSizeProperty, int(n));
        sizeVar = int(n);
    }
    const int n = sizeVar.toInt();
    if (s->bytesAvailable() < n)
        return;
    const QByteArray body = s->read(n);
    s->setProperty(kSizeProperty, QVariant()); // handled; further bytes are ignored
    disconnect(s, &QLocalSocket::readyRead, this, nullptr);
    if (auto *stall = s->findChild<QTimer *>())
        stall->stop(); // the handler may take long (a sound played to its end)
    emit TextReceived(QString::fromUtf8(body));
    if (s && s->state() == QLocalSocket::ConnectedState) {
        s->write("\1", 1);
        s->flush();
        s->disconnectFromServer();
    }
}

bool MessageWindowExists(const QString &className)
{
    const QString path = IpcPath(className);
    if (path.isEmpty() || !IsPrivateSocket(path))
        return false;
    QLocalSocket s;
    s.connectToServer(path);
    const bool live = s.waitForConnected(1000);
    s.abort();
    return live;
}

TSendResult SendTextToWindow(const QString &className, const QString &text, int timeoutMs)
{
    const QString path = IpcPath(className);
    if (path.isEmpty() || !IsPrivateSocket(path))
        return TSendResult::NoWindow;
    const QByteArray body = text.toUtf8();
    if (body.size() > TMessageWindow::MaxMessageBytes)
        return TSendResult::Failed;
    QLocalSocket s;
    s.connectToServer(path);
    if (!s.waitForConnected(1000))
        return TSendResult::NoWindow;
    QByteArray msg;
    const quint32 n = quint32(body.size());
    for (int i = 0; i < 4; ++i)
        msg.append(char((n >> (8 * i)) & 0xFF));
    msg += body;
    s.write(msg);
    if (!s.waitForBytesWritten(timeoutMs))
        return TSendResult::Failed;
    // The answer comes when the receiver's handler has returned.
    QElapsedTimer t;
    t.start();
    while (s.bytesAvailable() < 1) {
        const int left = timeoutMs - int(t.elapsed());
        if (left <= 0 || !s.waitForReadyRead(left))
            return s.bytesAvailable() >= 1 ? TSendResult::Delivered : TSendResult::Failed;
    }
    return TSendResult::Delivered;
}
