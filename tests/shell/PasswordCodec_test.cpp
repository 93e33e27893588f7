// The FTP password in the settings file: protected Base64 text, never the password;
// a value that does not open is an older file's password as typed.

#include "platform/secret/DataProtection.h"
#include "shell/PasswordCodec.h"
#include "shell/ProgramSettings.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class SettingsPassword : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        TDataProtection::TOptions o;
        o.UseSecretService = false;
        o.KeyFile = (Dir.path() + "/keys/data.key").toStdString();
        Protection = std::make_unique<TDataProtection>(o);
    }
    QTemporaryDir Dir;
    std::unique_ptr<TDataProtection> Protection;
};

TEST_F(SettingsPassword, RoundTripThroughTheFile)
{
    const TPasswordCodec codec = MakePasswordCodec(Protection.get());
    for (const QString &pw : {QStringLiteral("hunter2"), QString::fromUtf8("密码 with blanks "), QString(400, 'p')}) {
        TProgramSettings s;
        s.FTPPW = pw;
        const QByteArray file = s.WriteToStream(codec);
        EXPECT_FALSE(file.contains(pw.toUtf8()));
        EXPECT_FALSE(file.contains(pw.toLatin1()));
        auto back = TProgramSettings::ReadFromStream(file, codec);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->FTPPW, pw);
        // The file holds Base64 text of the protected bytes.
        auto rawBack = TProgramSettings::ReadFromStream(file, TPasswordCodec{});
        ASSERT_TRUE(rawBack);
        EXPECT_TRUE(QByteArray::fromBase64Encoding(rawBack->FTPPW.toLatin1(), QByteArray::AbortOnBase64DecodingErrors));
        EXPECT_NE(rawBack->FTPPW, pw);
    }
}

TEST_F(SettingsPassword, OlderPlainValuesAreTakenAsThePassword)
{
    const TPasswordCodec codec = MakePasswordCodec(Protection.get());
    TProgramSettings ok;
    ok.FTPPW = QStringLiteral("x");
    const QString protectedText = TProgramSettings::ReadFromStream(ok.WriteToStream(codec), TPasswordCodec{})->FTPPW;
    QString tampered = protectedText;
    tampered[10] = tampered[10] == 'A' ? 'B' : 'A';
    for (const QString &plain : {QStringLiteral("plainpw"), QString::fromUtf8("中文密码"), QStringLiteral("YWJjZA=="),
                                QStringLiteral("not base64!"), tampered}) {
        TProgramSettings s;
        s.FTPPW = plain;
        // An older file: the value written as it is.
        const QByteArray file = s.WriteToStream(TPasswordCodec{[](const QString &v) { return v; }, {}});
        auto back = TProgramSettings::ReadFromStream(file, codec);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->FTPPW, plain);
    }
}

TEST_F(SettingsPassword, EmptyPasswordIsLeftOut)
{
    TProgramSettings s;
    EXPECT_FALSE(s.WriteToStream(MakePasswordCodec(Protection.get())).contains("FTPPW"));
}

} // namespace
