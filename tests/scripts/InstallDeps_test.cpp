// The set-up script on a set-up machine: every package it names is one dpkg knows as
// installed, so a second run reaches the build without the package manager.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kScript = QStringLiteral(BLC_SOURCE_DIR "/scripts/install-deps.sh");

QStringList PackageList()
{
    QProcess p;
    p.start(QStringLiteral("bash"), {kScript, QStringLiteral("--list")});
    EXPECT_TRUE(p.waitForFinished(30000));
    return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

} // namespace

TEST(InstallDeps, EveryListedNameIsAnInstalledPackage)
{
    const QStringList names = PackageList();
    ASSERT_FALSE(names.isEmpty());
    for (const QString &name : names) {
        QProcess q;
        q.start(QStringLiteral("dpkg-query"), {QStringLiteral("-W"), QStringLiteral("-f=${Status}"), name});
        ASSERT_TRUE(q.waitForFinished(30000));
        EXPECT_EQ(QString::fromUtf8(q.readAllStandardOutput()), QStringLiteral("install ok installed"))
            << name.toStdString() << ": not a package name dpkg has installed (a name another package provides?)";
    }
}

TEST(InstallDeps, SecondRunLeavesThePackageManagerAlone)
{
    // Stand-ins for the package manager note every call.
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QString log = bin.filePath("calls.log");
    for (const char *tool : {"apt-get", "sudo", "apt"}) {
        QFile f(bin.filePath(QString::fromLatin1(tool)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\necho \"%1 $*\" >> '%2'\n").arg(QString::fromLatin1(tool), log).toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"), bin.path() + ':' + env.value(QStringLiteral("PATH")));
    run.setProcessEnvironment(env);
    run.start(QStringLiteral("bash"), {kScript});
    ASSERT_TRUE(run.waitForFinished(60000));
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    EXPECT_FALSE(QFile::exists(log)) << "called: " << [&] {
        QFile f(log);
        f.open(QIODevice::ReadOnly);
        return f.readAll().toStdString();
    }();
}
