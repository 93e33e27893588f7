#include "platform/sound/WaveSound.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QPointer>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

namespace {

// One effect per wave, owned by the application object so they go before it does.
QSoundEffect *EffectOf(const QString &name)
{
    static QHash<QString, QPointer<QSoundEffect>> effects;
    QPointer<QSoundEffect> &e = effects[name];
    if (!e) {
        e = new QSoundEffect(QCoreApplication::instance());
        e->setSource(QUrl(QStringLiteral("qrc") + WaveResourcePath(name)));
    }
    return e;
}

// Waits until `pred` holds, at most `ms`, serving events.
template <class Pred> void WaitUntil(Pred pred, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!pred() && t.elapsed() < ms) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

} // namespace

bool HasWaveOutDevice()
{
    if (!QCoreApplication::instance())
        return false;
    return !QMediaDevices::audioOutputs().isEmpty();
}

QString WaveResourcePath(const QString &name)
{
    return QStringLiteral(":/sounds/") + name + QStringLiteral(".wav");
}

bool PlayWaveResource(const QString &name, bool wait)
{
    if (name.isEmpty() || !QFile::exists(WaveResourcePath(name)) || !HasWaveOutDevice())
        return false;
    QPointer<QSoundEffect> e = EffectOf(name);
    // The wave is decoded on first use; a sound that cannot load is skipped.
    WaitUntil([&] { return !e || e->status() != QSoundEffect::Loading; }, 1000);
    if (!e || e->status() != QSoundEffect::Ready)
        return false;
    e->play();
    if (wait) {
        WaitUntil([&] { return !e || e->isPlaying(); }, 200);
        WaitUntil([&] { return !e || !e->isPlaying(); }, 5000);
    }
    return true;
}
