#include "platform/mail/MAPIMail.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>

namespace {

struct ArgCase {
    QStringList recipients;
    QString subject, body;
    QStringList expected;
};

TEST(MAPIMail, ArgumentsFromRecipientsAndTexts)
{
    const ArgCase cases[] = {
        {{}, {}, {}, {"--attach", "/a/b.png"}},
        {{"bcc: x@y.org"}, {}, {}, {"--attach", "/a/b.png", "mailto:?bcc=x@y.org"}},
        {{"CC:c@y.org", "Bcc:b@y.org", "a@y.org", "d@y.org"}, "S", "B",
         {"--subject", "S", "--body", "B", "--attach", "/a/b.png", "mailto:a@y.org,d@y.org?cc=c@y.org&bcc=b@y.org"}},
        // "CCx" is no prefix of its own: a plain recipient; empty lines are dropped.
        {{"", "ccx@y.org"}, {}, "B", {"--body", "B", "--attach", "/a/b.png", "mailto:ccx@y.org"}},
        // A name and its address, and an address in Chinese, travel percent-encoded.
        {{"\"Wang, Li\" <li@y.org>", "cc: 王@例子.中国"}, {}, {}, {"--attach", "/a/b.png",
          "mailto:%22Wang%2C%20Li%22%20%3Cli@y.org%3E?cc=%E7%8E%8B@%E4%BE%8B%E5%AD%90.%E4%B8%AD%E5%9B%BD"}},
    };
    for (const ArgCase &c : cases) {
        TMAPIMail m;
        m.Recipients = c.recipients;
        m.Subject = c.subject;
        m.Body = c.body;
        m.Attachments = {"/a/b.png"};
        m.ResolveNames = true;
        m.SenderAddress = "me@y.org";
        m.AttachmentNames = {"shown.png"};
        EXPECT_EQ(m.Arguments(), c.expected) << c.recipients.join('|').toStdString();
    }
}

// Whatever a recipient line holds, it never becomes an argument of its own: an option, a file
// to attach, or a field of the URI.
TEST(MAPIMail, RecipientsAreNeverOptionsOrFieldsOfTheirOwn)
{
    const QStringList hostile[] = {
        {"--attach", "/etc/hostname"},
        {"--attach /etc/hostname"},
        {"cc: --attach", "bcc: /etc/hostname"},
        {"a@y.org?attach=/etc/hostname"},
        {"a@y.org&attach=/etc/hostname", "cc: b@y.org?body=x&attach=/etc/hostname"},
        {"mailto:x@y.org?attach=/etc/hostname"},
    };
    for (const QStringList &r : hostile) {
        TMAPIMail m;
        m.Recipients = r;
        m.Attachments = {"/a/b.png"};
        const QStringList args = m.Arguments();
        ASSERT_EQ(args.size(), 3) << r.join('|').toStdString();
        EXPECT_EQ(args.mid(0, 2), (QStringList{"--attach", "/a/b.png"}));
        const QString uri = args[2];
        ASSERT_TRUE(uri.startsWith("mailto:")) << uri.toStdString();
        const QUrl url(uri);
        EXPECT_FALSE(QUrlQuery(url).hasQueryItem("attach")) << uri.toStdString();
        EXPECT_FALSE(uri.contains("/etc/hostname")) << uri.toStdString();
    }
}

TEST(MAPIMail, ResultTexts)
{
    EXPECT_EQ(MAPIResultText(1), QStringLiteral("用户取消请求"));
    EXPECT_EQ(MAPIResultText(3), QStringLiteral("登陆失败"));
    EXPECT_EQ(MAPIResultText(TMAPIMail::kNoMailClient), QStringLiteral("找不到电子邮件程序"));
    EXPECT_EQ(MAPIResultText(2004), QStringLiteral("未知错误"));
    EXPECT_EQ(MAPIResultText(-7), QStringLiteral("未知错误"));
}

TEST(MAPIMail, MissingProgramIsNoMailClient)
{
    TMAPIMail m;
    m.Program = "/nonexistent/xdg-email";
    m.Attachments = {"/tmp/x.png"};
    EXPECT_FALSE(m.Send());
    EXPECT_EQ(m.LastResult, TMAPIMail::kNoMailClient);
}

// A private desktop where a recording script is the mailto handler.
class MailDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = dir.path();
        QDir().mkpath(root + "/data/applications");
        QDir().mkpath(root + "/config");
        QDir().mkpath(root + "/sysdata");
        record = root + "/record.txt";
        const QString script = root + "/handler.sh";
        QFile s(script);
        ASSERT_TRUE(s.open(QIODevice::WriteOnly));
        s.write(QString("#!/bin/sh\nprintf '%s' \"$1\" > '" + record + "'\n").toUtf8());
        s.close();
        s.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        for (const char *v : {"XDG_CURRENT_DESKTOP", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID", "DESKTOP_SESSION",
                              "MAILER", "XDG_SESSION_DESKTOP"})
            qunsetenv(v);
        qputenv("XDG_DATA_HOME", QFile::encodeName(root + "/data"));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + "/config"));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(root + "/sysdata"));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(root + "/sysdata"));
        qputenv("BROWSER", "/nonexistent-browser");
        // xdg-open looks scheme handlers up only with a display named.
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            qputenv("DISPLAY", ":111");
    }
    void SetHandler()
    {
        const QString script = root + "/handler.sh";
        QFile d(root + "/data/applications/blc-recorder.desktop");
        ASSERT_TRUE(d.open(QIODevice::WriteOnly));
        d.write(QString("[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + script +
                        " %u\nMimeType=x-scheme-handler/mailto;\n")
                    .toUtf8());
        d.close();
        QFile m(root + "/config/mimeapps.list");
        ASSERT_TRUE(m.open(QIODevice::WriteOnly));
        m.write("[Default Applications]\nx-scheme-handler/mailto=blc-recorder.desktop\n");
    }
    QString Recorded() const
    {
        QFile f(record);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QString Attachment(const QString &name)
    {
        const QString p = root + "/" + name;
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("PNGDATA");
        return p;
    }
    QTemporaryDir dir;
    QString root, record;
};

TEST_F(MailDesktop, HandlerGetsMailtoWithTheAttachment)
{
    SetHandler();
    struct Case {
        QString fileName;
        QStringList recipients;
        QString to, bcc;
    } cases[] = {
        {"pic.png", {}, "", ""},
        {"a b 'q\" ;$x.png", {"bcc: hid@y.org"}, "", "hid@y.org"},
    };
    for (const Case &c : cases) {
        QFile::remove(record);
        const QString path = Attachment(c.fileName);
        TMAPIMail m;
        m.Attachments = {path};
        m.Recipients = c.recipients;
        ASSERT_TRUE(m.Send()) << m.LastResult;
        EXPECT_EQ(m.LastResult, 0);
        const QString mailto = Recorded();
        ASSERT_TRUE(mailto.startsWith("mailto:")) << mailto.toStdString();
        const QUrl url(mailto);
        EXPECT_EQ(url.path(), c.to);
        const QUrlQuery q(url);
        QString attach = q.queryItemValue("attach", QUrl::FullyDecoded);
        if (attach.startsWith("file://"))
            attach = QUrl(attach).toLocalFile();
        EXPECT_EQ(attach, path) << mailto.toStdString();
        EXPECT_TRUE(QFileInfo::exists(attach));
        EXPECT_EQ(q.queryItemValue("bcc", QUrl::FullyDecoded), c.bcc);
        EXPECT_FALSE(q.hasQueryItem("cc"));
        // The special characters travel percent-encoded, never raw.
        EXPECT_FALSE(mailto.contains(' ')) << mailto.toStdString();
        EXPECT_FALSE(mailto.contains('$')) << mailto.toStdString();
    }
}

// Through the desktop's own xdg-email: recipient lines that would have attached another file
// reach the mail client as addresses, and the one attachment is ours.
TEST_F(MailDesktop, HostileRecipientsReachTheClientAsAddressesOnly)
{
    SetHandler();
    const QString other = Attachment("other.txt");
    const QString path = Attachment("pic.png");
    TMAPIMail m;
    m.Attachments = {path};
    m.Recipients = {"--attach", other, "a@y.org?attach=" + other, "bcc: --attach"};
    ASSERT_TRUE(m.Send()) << m.LastResult;
    const QString mailto = Recorded();
    ASSERT_TRUE(mailto.startsWith("mailto:")) << mailto.toStdString();
    const QUrl url(mailto);
    const QUrlQuery q(url);
    const QStringList attached = q.allQueryItemValues("attach", QUrl::FullyDecoded);
    ASSERT_EQ(attached.size(), 1) << mailto.toStdString();
    EXPECT_EQ(QUrl(attached[0]).isLocalFile() ? QUrl(attached[0]).toLocalFile() : attached[0], path);
    EXPECT_EQ(url.path(QUrl::FullyDecoded).split(','),
              (QStringList{"--attach", other, "a@y.org?attach=" + other}));
    EXPECT_EQ(q.queryItemValue("bcc", QUrl::FullyDecoded), "--attach");
}

TEST_F(MailDesktop, NoHandlerIsNoMailClient)
{
    TMAPIMail m;
    m.Attachments = {Attachment("pic.png")};
    EXPECT_FALSE(m.Send());
    EXPECT_EQ(m.LastResult, TMAPIMail::kNoMailClient);
    EXPECT_EQ(MAPIResultText(m.LastResult), QStringLiteral("找不到电子邮件程序"));
}

} // namespace
