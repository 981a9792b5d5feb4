#!/usr/bin/env python3
"""Writes the timers' two announcement sounds, deterministic, standard library only:
Glass.wav, a bright struck-glass ping (A6 with glassy partials, 0.9 s), for a timer's end;
Tink.wav, a short high tick (E7, 0.25 s), for the water reminder. 44.1 kHz, 16-bit mono.

    python3 resources/sounds/make-timer-sounds.py
"""
import math
import os
import struct
import wave

RATE = 44100


def render(name, duration, freq, partials, attack=0.002, fade=0.05, peak=0.4):
    def sample(t):
        onset = min(1.0, t / attack)
        v = sum(amp * math.exp(-decay * t) * math.sin(2 * math.pi * freq * ratio * t)
                for ratio, amp, decay in partials) * onset
        tail = duration - t
        if tail < fade:
            v *= max(0.0, tail / fade)
        return v

    count = int(RATE * duration)
    raw = [sample(i / RATE) for i in range(count)]
    scale = peak / max(abs(v) for v in raw)
    frames = b"".join(struct.pack("<h", int(round(v * scale * 32767))) for v in raw)
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), name)
    with wave.open(out, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)
    print(f"wrote {out}: {count} frames, {duration} s")


def main():
    render("Glass.wav", 0.9, 1760.0, [(1.0, 1.0, 4.5), (2.76, 0.35, 8.0), (5.40, 0.12, 14.0), (8.93, 0.05, 22.0)])
    render("Tink.wav", 0.25, 2637.0, [(1.0, 1.0, 24.0), (2.0, 0.25, 40.0), (3.2, 0.08, 60.0)])


if __name__ == "__main__":
    main()
