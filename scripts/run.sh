#!/usr/bin/env bash
# The main job of "make run": a spoken sentence through the vocoder with an 8-note chord held
# through it, written to <build>/vocoder-demo.wav (the filter alone) and to
# <build>/vocoder-vst3-demo.wav (through the VST3 bundle, loaded as a Linux host loads it) and
# to <build>/vocoder-vst2-demo.wav (through the stereo VST2 module), pictures of the bundle's
# editor in a host-style window with the chord on its keyboard, on a virtual X server
# (<build>/editor.png, and at a display scale of 2 in <build>/editor-2x.png), spectrograms of the
# voice and of the vocoded outputs beside the WAVs (<build>/*-spectrogram.png), then every
# benchmark and a short summary of what was written and the plug-in's figures.
set -euo pipefail
build=${1:-build/default}
# Nothing of the demo leaves the machine: the modules' upgrade check stays off.
export SOLVARAVOCODER_UPGRADE_CHECK=off
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
espeak-ng -w "$work/voice.wav" "Every word I speak is sung by the chord you hold, one vowel at a time."
sox "$work/voice.wav" -r 48000 "$work/voice48.wav"
"$build/tools/vocoder-render/vocoder-render" "$work/voice48.wav" "$build/vocoder-demo.wav" \
  --block 256 --notes 48,55,60,64,67,71,74,79
"$build/tools/vst3-render/vst3-render" "$build/SOLVARA VOCODER LITO.vst3" "$work/voice48.wav" \
  "$build/vocoder-vst3-demo.wav" --block 256 --notes 48,55,60,64,67,71,74,79 | tee "$work/vst3-render.txt"
"$build/tools/vst2-render/vst2-render" "$build/SOLVARA VOCODER LITO VST.so" "$work/voice48.wav" \
  "$build/vocoder-vst2-demo.wav" --block 256 --notes 48,55,60,64,67,71,74,79
# The editor plays the render's chord inside a host-style window, then the host sets a display
# scale of 2 and the window follows; the virtual screen holds the rescaled window whole.
xvfb-run -a -s "-screen 0 2560x1600x24 -nolisten tcp" \
  "$build/tools/vst3-editor-shot/vst3-editor-shot" "$build/SOLVARA VOCODER LITO.vst3" "$build/editor.png" \
  "$build/editor-2x.png" --notes 48,55,60,64,67,71,74,79
spectrogram() {
  sox "$1" -n remix - spectrogram -x 1200 -y 513 -z 90 -t "$3" -o "$2"
}
cp "$work/voice48.wav" "$build/voice.wav"
spectrogram "$build/voice.wav" "$build/voice-spectrogram.png" "The voice"
spectrogram "$build/vocoder-demo.wav" "$build/vocoder-demo-spectrogram.png" "Vocoded (the filter)"
spectrogram "$build/vocoder-vst3-demo.wav" "$build/vocoder-vst3-demo-spectrogram.png" "Vocoded (the VST3 bundle)"
# The editor's benchmarks need an X server: a virtual one when none is set, which holds the
# editor's window at a display scale of 2 whole, as its scale round trips read it back.
with_x() {
  if [ -n "${DISPLAY:-}" ]; then "$@"; else xvfb-run -a -s "-screen 0 2560x1600x24 -nolisten tcp" "$@"; fi
}
status=0
with_x bash "$(dirname "$0")/../bench/run_all" "$build" | tee "$work/bench.txt" || status=$?
python3 "$(dirname "$0")/run_summary.py" "$build" "$work/vst3-render.txt" "$work/bench.txt"
exit $status
