#pragma once
// A home folder of the test's own with the XDG variables pointing into it; the old
// values come back when it goes.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <string>

class TTempHome {
public:
    TTempHome()
    {
        for (const char *n : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CONFIG_DIRS"})
            Saved_[n] = {qEnvironmentVariableIsSet(n), qgetenv(n)};
        EXPECT_TRUE(Dir_.isValid());
        Home = Dir_.path() + QStringLiteral("/home");
        QDir().mkpath(Home);
        qputenv("HOME", QFile::encodeName(Home));
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("XDG_CONFIG_DIRS");
    }
    ~TTempHome()
    {
        for (auto &[n, v] : Saved_) {
            if (v.first)
                qputenv(n.c_str(), v.second);
            else
                qunsetenv(n.c_str());
        }
    }
    QString Root() const { return Dir_.path(); }
    // Writes a file (creating its folder).
    static void Write(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write(bytes);
    }

    QString Home;

private:
    QTemporaryDir Dir_;
    std::map<std::string, std::pair<bool, QByteArray>> Saved_;
};
