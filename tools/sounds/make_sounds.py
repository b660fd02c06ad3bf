#!/usr/bin/env python3
"""Synthesises every sound of the game into assets/Corvale/Sounds/<key>.wav.

Run from anywhere:  python3 tools/sounds/make_sounds.py
16-bit mono 22050 Hz. Deterministic (fixed seeds), standard library only.
"""
import math
import os
import random
import struct
import wave

SR = 22050
TAU = 2 * math.pi
ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
OUT = os.path.join(ROOT, "assets", "Corvale", "Sounds")

NOTE_INDEX = {"C": 0, "C#": 1, "D": 2, "D#": 3, "E": 4, "F": 5, "F#": 6, "G": 7, "G#": 8,
              "A": 9, "A#": 10, "B": 11}


def hz(name):
    """'A4' -> 440.0, 'F#5' -> ..."""
    pitch, octave = name[:-1], int(name[-1])
    n = NOTE_INDEX[pitch] + 12 * (octave + 1)
    return 440.0 * 2 ** ((n - 69) / 12)


class Track:
    """A float sample buffer. With wrap=True, sound past the end comes back in at the
    start, so a loop has no seam."""

    def __init__(self, seconds, wrap=False):
        self.n = int(round(seconds * SR))
        self.buf = [0.0] * self.n
        self.wrap = wrap

    def add(self, start, samples):
        i0 = int(round(start * SR))
        buf, n = self.buf, self.n
        for k, v in enumerate(samples):
            i = i0 + k
            if i >= n:
                if not self.wrap:
                    break
                i %= n
            buf[i] += v


# ---- oscillators and envelopes -------------------------------------------

def env_adsr(t, dur, a=0.01, d=0.08, s=0.7, r=0.1):
    if t < a:
        return t / a
    if t < a + d:
        return 1.0 - (1.0 - s) * (t - a) / d
    if t < dur:
        return s
    if t < dur + r:
        return s * (1.0 - (t - dur) / r)
    return 0.0


def tone(freq, dur, amp=0.5, wave_="sine", attack=0.005, decay=None, release=0.05,
         vibrato=(0.0, 0.0), glide_to=None, harmonics=None, fm=None):
    """One note. decay: exponential time constant (plucked/struck) instead of a held level."""
    total = dur + release
    out = []
    phase = 0.0
    mod_phase = 0.0
    vib_rate, vib_depth = vibrato
    for k in range(int(total * SR)):
        t = k / SR
        f = freq
        if glide_to:
            f = freq * (glide_to / freq) ** min(1.0, t / dur)
        if vib_depth:
            f *= 1.0 + vib_depth * math.sin(TAU * vib_rate * t) * min(1.0, t / 0.15)
        if fm:
            ratio, index, tau = fm
            mod_phase += TAU * f * ratio / SR
            idx = index * math.exp(-t / tau)
            ph = phase + idx * math.sin(mod_phase)
        else:
            ph = phase
        if wave_ == "sine":
            v = math.sin(ph)
        elif wave_ == "tri":
            x = (ph / TAU) % 1.0
            v = 4 * abs(x - 0.5) - 1
        elif wave_ == "saw":
            x = (ph / TAU) % 1.0
            v = 2 * x - 1
        elif wave_ == "square":
            v = 1.0 if math.sin(ph) >= 0 else -1.0
        else:
            raise ValueError(wave_)
        if harmonics:
            for h, a in harmonics:
                v += a * math.sin(ph * h)
        phase += TAU * f / SR
        if decay:
            e = math.exp(-t / decay) * min(1.0, t / attack if attack else 1.0)
            if t > dur:
                e *= max(0.0, 1.0 - (t - dur) / release)
        else:
            e = env_adsr(t, dur, a=attack, d=0.05, s=1.0, r=release)
        out.append(amp * e * v)
    return out


def pluck(freq, dur, amp=0.5, damping=0.996, rnd=None, bright=0.5):
    """Karplus-Strong plucked string."""
    rnd = rnd or random.Random(int(freq * 10))
    period = max(2, int(round(SR / freq)))
    ring = [rnd.uniform(-1, 1) for _ in range(period)]
    # soften the excitation
    for _ in range(int((1 - bright) * 4)):
        ring = [(ring[i] + ring[i - 1]) * 0.5 for i in range(period)]
    out = []
    idx = 0
    total = int(dur * SR)
    for k in range(total):
        cur = ring[idx]
        nxt = ring[(idx + 1) % period]
        ring[idx] = damping * 0.5 * (cur + nxt)
        idx = (idx + 1) % period
        fade = 1.0 if k < total - 400 else (total - k) / 400
        out.append(amp * cur * fade)
    return out


def noise(dur, amp=0.5, rnd=None, attack=0.002, decay=0.05):
    rnd = rnd or random.Random(1)
    out = []
    for k in range(int(dur * SR)):
        t = k / SR
        e = min(1.0, t / attack) * math.exp(-t / decay)
        out.append(amp * e * rnd.uniform(-1, 1))
    return out


# ---- filters -----------------------------------------------------------------

def lowpass(x, cutoff):
    a = 1 - math.exp(-TAU * cutoff / SR)
    y, out = 0.0, []
    for v in x:
        y += a * (v - y)
        out.append(y)
    return out


def highpass(x, cutoff):
    lp = lowpass(x, cutoff)
    return [a - b for a, b in zip(x, lp)]


def bandpass(x, f0, q=1.0, f1=None):
    """RBJ band-pass; sweeps centre from f0 to f1 when given."""
    out = []
    x1 = x2 = y1 = y2 = 0.0
    n = len(x)
    for k, v in enumerate(x):
        f = f0 if f1 is None else f0 * (f1 / f0) ** (k / max(1, n - 1))
        w = TAU * f / SR
        alpha = math.sin(w) / (2 * q)
        b0, b2 = alpha, -alpha
        a0, a1, a2 = 1 + alpha, -2 * math.cos(w), 1 - alpha
        y = (b0 * v + b2 * x2 - a1 * y1 - a2 * y2) / a0
        x2, x1 = x1, v
        y2, y1 = y1, y
        out.append(y)
    return out


def scale(x, k):
    return [v * k for v in x]


# ---- output ------------------------------------------------------------------

def write(name, track_or_samples, peak=0.85, fade_out=0.01):
    s = track_or_samples.buf if isinstance(track_or_samples, Track) else list(track_or_samples)
    wrap = isinstance(track_or_samples, Track) and track_or_samples.wrap
    mean = sum(s) / len(s)
    s = [v - mean for v in s]
    m = max(1e-9, max(abs(v) for v in s))
    k = peak / m
    n = len(s)
    fo = int(fade_out * SR)
    data = []
    for i, v in enumerate(s):
        v *= k
        if not wrap:
            if i < 32:
                v *= i / 32
            if i >= n - fo:
                v *= (n - i) / fo
        data.append(int(round(max(-1.0, min(1.0, v)) * 32767)))
    os.makedirs(OUT, exist_ok=True)
    path = os.path.join(OUT, name + ".wav")
    blob = struct.pack(f"<{n}h", *data)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(SR)
        w.writeframes(blob)
    return path


# ---- the sounds --------------------------------------------------------------

def bell(freq, dur, amp):
    # keep FM sidebands under the Nyquist limit for high notes
    ratio, index = (3.5, 2.0) if freq < 1200 else (1.0, 0.8)
    if freq > 2500:
        ratio, index = 1.0, 0.0
    return tone(freq, dur, amp, "sine", attack=0.002, decay=dur * 0.35, release=0.05,
                fm=(ratio, index, dur * 0.25) if index else None,
                harmonics=None if index else [(2, 0.15)])


def marimba(freq, dur, amp):
    return tone(freq, dur, amp, "sine", attack=0.002, decay=dur * 0.3, release=0.03,
                harmonics=[(4, 0.25), (10, 0.05)])


def bg():
    """Calm pastoral waltz in G, 8 bars of 3/4 at 120 bpm (12 s), loops seamlessly."""
    beat = 0.5
    tr = Track(24 * beat, wrap=True)
    chords = [("G2", ["G3", "B3", "D4"]), ("E2", ["E3", "G3", "B3"]), ("C3", ["C4", "E4", "G4"]),
              ("D3", ["D4", "F#4", "A4"]), ("G2", ["G3", "B3", "D4"]), ("C3", ["C4", "E4", "G4"]),
              ("A2", ["A3", "C4", "E4"]), ("D3", ["D4", "F#4", "A4"])]
    rnd = random.Random(7)
    for bar, (bass, tri) in enumerate(chords):
        t0 = bar * 3 * beat
        tr.add(t0, tone(hz(bass), 1.2, 0.27, "tri", attack=0.01, decay=0.6, release=0.2))
        tr.add(t0, tone(hz(bass) * 2, 1.0, 0.08, "sine", attack=0.01, decay=0.5, release=0.2))
        # harp on beats two and three
        for j, note in enumerate(tri):
            tr.add(t0 + beat + j * 0.06, pluck(hz(note), 0.9, 0.13, 0.995, rnd, 0.2))
            tr.add(t0 + 2 * beat + j * 0.06, pluck(hz(note) * (2 if j == 2 else 1), 0.9, 0.11, 0.995, rnd, 0.2))
        # pad
        for note in tri:
            pad = tone(hz(note), 3 * beat, 0.035, "sine", attack=0.4, release=0.5, vibrato=(0.3, 0.002))
            tr.add(t0, pad)
    melody = [("B4", 1), ("D5", 1), ("G5", 1),
              ("E5", 2), ("D5", 1),
              ("C5", 1), ("E5", 1), ("G5", 1),
              ("F#5", 2), ("A4", 1),
              ("G5", 1.5), ("F#5", 0.5), ("E5", 1),
              ("E5", 1), ("G5", 1), ("E5", 1),
              ("A4", 1), ("C5", 1), ("E5", 1),
              ("D5", 2.5), (None, 0.5)]
    t = 0.0
    for note, beats in melody:
        if note:
            d = beats * beat * 0.9
            tr.add(t, tone(hz(note), d, 0.2, "sine", attack=0.05, release=0.25,
                           vibrato=(5.0, 0.004), harmonics=[(2, 0.18), (3, 0.06)]))
        t += beats * beat
    # soften the top end a little
    tr.buf = lowpass_loop(tr.buf, 4500)
    return tr


def lowpass_loop(x, cutoff):
    """Low-pass a loop: run over it twice so the filter state at the seam matches."""
    y = lowpass(x + x, cutoff)
    return y[len(x):]


def button():
    tr = Track(0.12)
    tr.add(0, tone(1100, 0.05, 0.6, "sine", attack=0.001, decay=0.025, release=0.02, glide_to=600))
    tr.add(0, highpass(noise(0.012, 0.25, random.Random(3), decay=0.003), 2500))
    return tr


def add_diamonds():
    tr = Track(0.9)
    for i, n in enumerate(["E6", "G6", "B6", "E7", "G7"]):
        tr.add(i * 0.06, bell(hz(n), 0.45, 0.3 - 0.03 * i))
    sparkle = highpass(noise(0.6, 0.08, random.Random(11), attack=0.05, decay=0.2), 6000)
    tr.add(0.05, sparkle)
    return tr


def get_items():
    tr = Track(0.8)
    for n in ("C5", "E5"):
        tr.add(0, marimba(hz(n), 0.25, 0.3))
    for n in ("G5", "C6", "E6"):
        tr.add(0.12, marimba(hz(n), 0.5, 0.28))
    tr.add(0.14, bell(hz("C7"), 0.5, 0.08))
    return tr


def scatter_1():
    tr = Track(0.6)
    rnd = random.Random(21)
    whoosh = bandpass(noise(0.35, 0.9, rnd, attack=0.03, decay=0.12), 700, 1.2, 3500)
    tr.add(0, whoosh)
    for i in range(12):
        t = 0.02 + rnd.uniform(0, 0.38)
        f = rnd.uniform(1500, 3600)
        tr.add(t, tone(f, 0.08, 0.22 * (1 - t), "sine", attack=0.001, decay=0.03, release=0.02))
    return tr


def right():
    tr = Track(0.5)
    tr.add(0, marimba(hz("E5"), 0.15, 0.4))
    tr.add(0.09, marimba(hz("A5"), 0.35, 0.45))
    tr.add(0.09, marimba(hz("C#6"), 0.35, 0.2))
    return tr


def wrong():
    tr = Track(0.5)
    for i, (n, d) in enumerate((("A3", 0.14), ("F3", 0.26))):
        t0 = i * 0.16
        v = tone(hz(n), d, 0.3, "square", attack=0.005, release=0.05)
        v2 = tone(hz(n) * 1.01, d, 0.2, "saw", attack=0.005, release=0.05)
        tr.add(t0, lowpass([a + b for a, b in zip(v, v2)], 1400))
    return tr


def brass(freq, dur, amp):
    v = tone(freq, dur, amp, "saw", attack=0.03, release=0.15, vibrato=(5.5, 0.003))
    return lowpass(lowpass(v, 2200), 3000)


def level_win():
    tr = Track(1.9)
    for i, n in enumerate(("C5", "E5", "G5")):
        tr.add(i * 0.12, brass(hz(n), 0.11, 0.3))
        tr.add(i * 0.12, marimba(hz(n) * 2, 0.2, 0.1))
    for n in ("C5", "E5", "G5", "C6"):
        tr.add(0.36, brass(hz(n), 1.0, 0.18))
    tr.add(0.36, tone(hz("C3"), 1.0, 0.3, "tri", attack=0.01, decay=0.6, release=0.2))
    rnd = random.Random(5)
    for i in range(8):
        tr.add(0.4 + i * 0.11, bell(rnd.choice([hz("C7"), hz("E7"), hz("G7")]), 0.3, 0.06))
    return tr


def fail():
    tr = Track(1.5)
    notes = [("G4", 0.22), ("F#4", 0.22), ("F4", 0.22), ("E4", 0.7)]
    t = 0.0
    for i, (n, d) in enumerate(notes):
        vib = (6.0, 0.012) if i == 3 else (0.0, 0.0)
        v = tone(hz(n) / 2, d, 0.35, "saw", attack=0.02, release=0.12, vibrato=vib,
                 glide_to=hz(n) / 2 * (0.94 if i == 3 else 0.99))
        tr.add(t, lowpass(lowpass(v, 900), 1400))
        t += d + 0.03
    return tr


def stop():
    tr = Track(0.28)
    tr.add(0, tone(190, 0.12, 0.6, "sine", attack=0.001, decay=0.04, release=0.04, glide_to=120))
    tr.add(0, tone(560, 0.08, 0.25, "sine", attack=0.001, decay=0.02, release=0.03))
    tr.add(0, bandpass(noise(0.08, 1.2, random.Random(9), decay=0.012), 1200, 1.5))
    return tr


def fight2():
    tr = Track(1.3)
    rnd = random.Random(33)
    t = 0.0
    while t < 1.05:
        d = rnd.uniform(0.04, 0.1)
        f = rnd.uniform(500, 2500)
        tr.add(t, bandpass(noise(d, rnd.uniform(0.6, 1.2), rnd, attack=0.003, decay=d * 0.4), f, 1.4))
        if rnd.random() < 0.45:
            tr.add(t, tone(rnd.uniform(70, 110), 0.08, 0.45, "sine", attack=0.001, decay=0.03, release=0.03,
                           glide_to=50))
        t += rnd.uniform(0.035, 0.09)
    growl = tone(95, 1.0, 0.25, "saw", attack=0.08, release=0.2, vibrato=(23.0, 0.05))
    growl = lowpass(growl, 700)
    growl = [v * (0.6 + 0.4 * math.sin(TAU * 9 * k / SR)) for k, v in enumerate(growl)]
    tr.add(0.05, growl)
    return tr


def bees():
    tr = Track(2.0)
    for i, (f, rate) in enumerate(((210, 7.3), (236, 8.1), (252, 6.2))):
        v = tone(f, 1.8, 0.22, "saw", attack=0.25, release=0.2, vibrato=(rate, 0.035))
        v = [x * (0.7 + 0.3 * math.sin(TAU * (2.2 + i) * k / SR + i)) for k, x in enumerate(v)]
        tr.add(0, lowpass(v, 1800))
    return tr


SOUNDS = {
    "bg": bg, "button": button, "add_diamonds": add_diamonds, "get_items": get_items,
    "scatter_1": scatter_1, "right": right, "wrong": wrong, "level_win": level_win, "fail": fail,
    "stop": stop, "fight2": fight2, "bees": bees,
}


# rough loudness matching: dense or buzzy sounds get a lower peak
PEAKS = {"bg": 0.7, "wrong": 0.55, "fail": 0.65, "bees": 0.6, "stop": 0.9}


def main():
    total = 0
    for name, fn in SOUNDS.items():
        tr = fn()
        peak = PEAKS.get(name, 0.85)
        path = write(name, tr, peak=peak)
        total += os.path.getsize(path)
    print(f"{len(SOUNDS)} sounds, {total // 1024} KiB")


if __name__ == "__main__":
    main()
