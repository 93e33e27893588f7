#include "platform/mail/MAPIMail.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

TMAPIMail::TMAPIMail(QObject *owner) : QObject(owner) {}

namespace {

// Addresses percent-encoded for a mailto URI, comma-separated: whatever a recipient line
// holds ("?", "&", "," or a leading "-"), it stays one address of this URI.
QString EncodedAddresses(const QStringList &addresses)
{
    QStringList out;
    for (const QString &a : addresses)
        out << QString::fromLatin1(QUrl::toPercentEncoding(a, "@"));
    return out.join(QLatin1Char(','));
}

} // namespace

QStringList TMAPIMail::Arguments() const
{
    QStringList cc, bcc, to;
    for (const QString &raw : Recipients) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1String("BCC:"), Qt::CaseInsensitive)) {
            const QString a = line.mid(4).trimmed();
            if (!a.isEmpty())
                bcc << a;
        } else if (line.startsWith(QLatin1String("CC:"), Qt::CaseInsensitive)) {
            const QString a = line.mid(3).trimmed();
            if (!a.isEmpty())
                cc << a;
        } else if (!line.isEmpty()) {
            to << line;
        }
    }
    QStringList args;
    if (!Subject.isEmpty())
        args << QStringLiteral("--subject") << Subject;
    if (!Body.isEmpty())
        args << QStringLiteral("--body") << Body;
    for (const QString &f : Attachments)
        args << QStringLiteral("--attach") << f;
    // Recipients never travel as arguments of their own, where one could read as an option
    // ("--attach" and a file): all of them go into one mailto URI, percent-encoded.
    if (!to.isEmpty() || !cc.isEmpty() || !bcc.isEmpty()) {
        QStringList fields;
        if (!cc.isEmpty())
            fields << QStringLiteral("cc=") + EncodedAddresses(cc);
        if (!bcc.isEmpty())
            fields << QStringLiteral("bcc=") + EncodedAddresses(bcc);
        QString uri = QStringLiteral("mailto:") + EncodedAddresses(to);
        if (!fields.isEmpty())
            uri += QLatin1Char('?') + fields.join(QLatin1Char('&'));
        args << uri;
    }
    return args;
}

bool TMAPIMail::Send()
{
    // No mail session is ever opened: the client logs on by itself.
    LastFlags = 1 | (EditDialog ? 8 : 0) | 2 | (RequestReceipt ? 2 : 0);
    const QString exe = Program.contains(QLatin1Char('/')) ? Program : QStandardPaths::findExecutable(Program);
    if (exe.isEmpty() || !QFileInfo(exe).isExecutable()) {
        LastResult = kNoMailClient;
        return false;
    }
    QProcess p;
    p.setProgram(exe);
    p.setArguments(Arguments());
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    QEventLoop loop;
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&p, &QProcess::errorOccurred, &loop, [&loop](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            loop.quit();
    });
    p.start();
    // The window stays painted while the client takes the message.
    if (p.state() != QProcess::NotRunning)
        loop.exec();
    if (p.error() == QProcess::FailedToStart) {
        LastResult = kStartFailure;
        return false;
    }
    if (p.exitStatus() != QProcess::NormalExit) {
        LastResult = kStartFailure;
        return false;
    }
    switch (p.exitCode()) {
    case 0: LastResult = 0; break;
    case 3: LastResult = kNoMailClient; break;   // no method available for opening the mailto
    default: LastResult = p.exitCode() + 2000; break;
    }
    return LastResult == 0;
}

QString MAPIResultText(int code)
{
    switch (code) {
    case TMAPIMail::kUserAbort: return QStringLiteral("用户取消请求");
    case TMAPIMail::kLoginFailure: return QStringLiteral("登陆失败");
    case TMAPIMail::kNoMailClient: return QStringLiteral("找不到电子邮件程序");
    default: return QStringLiteral("未知错误");
    }
}
