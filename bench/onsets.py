#!/usr/bin/env python3
"""onsets.py: finds every onset in a raw float32 stereo stream written by SDL's disk
audio driver and compares the intervals between them with the ideal step length
(8 frames x sample_rate / frame_rate). Standard library only.

usage: onsets.py RAW --fps F [--rate 48000] [--from SECONDS]
An onset is the first sample above the threshold after at least GAP samples of
silence; the stand-in clicks start at full level on their first sample."""
import argparse
import array
import json
import sys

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


def main():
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
