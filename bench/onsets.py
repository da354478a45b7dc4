#!/usr/bin/env python3
"""onsets.py: finds every onset in a raw float32 stereo stream written by SDL's disk
audio driver and compares the intervals between them with the ideal step length
(8 frames x sample_rate / frame_rate). Standard library only.

usage: onsets.py RAW --fps F [--rate 48000] [--from SECONDS]
       onsets.py --write-click WAV     a measuring click to put in the app's sounds folder
An onset is the first sample above the threshold after at least GAP samples of
silence; the measuring click starts at full level on its first sample and is silent
well before the next step, so every onset is found to the sample."""
import argparse
import array
import json
import math
import struct
import sys
import wave

THRESHOLD = 0.02
SILENCE = 1e-6
GAP = 1000


def onsets(samples, channels):
    found, quiet = [], GAP
    for i in range(0, len(samples), channels):
        a = abs(samples[i])
        if a > THRESHOLD and quiet >= GAP:
            found.append(i // channels)
        quiet = quiet + 1 if a < SILENCE else 0
    return found


def write_click(path, rate=48000):
    """40 ms: a decaying cosine burst, 0.8 on its first sample, faded out at the end."""
    n = rate * 40 // 1000
    frames = bytearray()
    for i in range(n):
        fade = min(1.0, (n - i) / 64)
        v = 0.8 * math.cos(2 * math.pi * 440 * i / rate) * math.exp(-i / (0.008 * rate)) * fade
        frames += struct.pack("<h", int(round(v * 32767)))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(bytes(frames))


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--write-click":
        write_click(sys.argv[2])
        return 0
    ap = argparse.ArgumentParser()
    ap.add_argument("raw")
    ap.add_argument("--fps", type=float, required=True)
    ap.add_argument("--rate", type=int, default=48000)
    ap.add_argument("--channels", type=int, default=2)
    ap.add_argument("--from", dest="start", type=float, default=0.0)
    args = ap.parse_args()

    data = array.array("f")
    with open(args.raw, "rb") as f:
        data.frombytes(f.read())
    if sys.byteorder != "little":
        data.byteswap()
    all_onsets = onsets(data, args.channels)
    first = args.start * args.rate
    used = [o for o in all_onsets if o >= first]
    ideal = 8 * args.rate / args.fps
    intervals = [b - a for a, b in zip(used, used[1:])]
    devs = [iv - ideal for iv in intervals]
    peak = max((abs(data[i]) for i in range(0, len(data), args.channels)), default=0.0)
    report = {
        "fps": args.fps,
        "ideal_interval": round(ideal, 4),
        "onsets": len(used),
        "intervals": len(intervals),
        "seconds_covered": round((used[-1] - used[0]) / args.rate, 2) if len(used) > 1 else 0,
        "min_interval": min(intervals) if intervals else None,
        "max_interval": max(intervals) if intervals else None,
        "max_abs_deviation": round(max(abs(d) for d in devs), 4) if devs else None,
        "gaps": sum(1 for iv in intervals if iv > 1.5 * ideal),
        "stream_seconds": round(len(data) / args.channels / args.rate, 2),
        "peak": round(peak, 4),
    }
    print(json.dumps(report))
    return 0 if devs and max(abs(d) for d in devs) <= 1 and report["gaps"] == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
