#!/usr/bin/env python3
"""Writes the notification sounds: short mono 16-bit 22050 Hz tones with soft edges."""
import math
import struct
import wave

RATE = 22050


def tone(parts, volume=0.45):
    """parts: (frequency in Hz or 0 for silence, length in ms) pieces played in a row."""
    samples = []
    for freq, ms in parts:
        n = int(RATE * ms / 1000)
        fade = max(1, min(n // 4, int(RATE * 0.004)))
        for i in range(n):
            env = min(1.0, i / fade, (n - 1 - i) / fade)
            v = math.sin(2 * math.pi * freq * i / RATE) if freq else 0.0
            samples.append(int(32767 * volume * env * v))
    return samples


def click():
    # A short decaying knock.
    n = int(RATE * 0.03)
    return [int(32767 * 0.6 * math.exp(-i / (RATE * 0.004)) * math.sin(2 * math.pi * 1800 * i / RATE))
            for i in range(n)]


SOUNDS = {
    "ClickX": click(),
    "WavBee": tone([(880, 180)]),
    "WavBi": tone([(1320, 90)]),
    "RecordResumeX": tone([(660, 90), (0, 30), (990, 120)]),
    "RecordPauseX2": tone([(990, 90), (0, 30), (660, 120)]),
    "RecordPauseX1": tone([(740, 150)]),
}

for name, data in SOUNDS.items():
    with wave.open(f"{name}.wav", "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(struct.pack(f"<{len(data)}h", *data))
