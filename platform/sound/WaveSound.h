#pragma once
// Short notification sounds from the program's embedded wave resources, played with
// the desktop's audio output. Without an audio device nothing is played and nothing
// fails.

#include <QString>

// True when at least one audio output device exists.
bool HasWaveOutDevice();

// The resource path of a named wave (":/sounds/<name>.wav").
QString WaveResourcePath(const QString &name);

// Plays the named wave. With `wait`, returns when it has ended (events keep being
// served meanwhile); otherwise at once. False when there is no device or no such wave.
bool PlayWaveResource(const QString &name, bool wait);
