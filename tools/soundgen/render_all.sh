#!/bin/sh
# render_all.sh BUILD_DIR OUT_DIR: strings the fifty sounds (snd1..snd50, then the bell
# chime) together with short gaps into OUT_DIR/all.wav for listening, and draws
# OUT_DIR/all.png plus one spectrogram per sound in OUT_DIR/png/. Needs sox.
set -eu
if [ $# -ne 2 ]; then
    echo "usage: $0 BUILD_DIR OUT_DIR" >&2
    exit 2
fi
src="$1/assets/sounds"
out="$2"
if [ ! -f "$src/snd1.wav" ]; then
    echo "$0: no sounds in $src; build the stepbeat_sounds target first" >&2
    exit 1
fi
mkdir -p "$out/png"
gap="$out/gap.wav"
sox -n -r 48000 -c 1 -b 16 "$gap" trim 0 0.35
list=""
for i in $(seq 1 50) bells; do
    case "$i" in bells) f="$src/bells.wav" ;; *) f="$src/snd$i.wav" ;; esac
    list="$list $f $gap"
    sox "$f" -n spectrogram -x 600 -y 257 -z 90 -t "$(basename "$f")" -o "$out/png/$(basename "$f" .wav).png"
done
# shellcheck disable=SC2086
sox $list "$out/all.wav"
sox "$out/all.wav" -n spectrogram -x 4000 -y 513 -z 90 -t "all sounds, snd1..snd50 then bells" -o "$out/all.png"
rm -f "$gap"
echo "wrote $out/all.wav, $out/all.png and $out/png/*.png"
