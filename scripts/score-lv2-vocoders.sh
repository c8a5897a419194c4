#!/usr/bin/env bash
# Scores the LV2 vocoders installed on this machine with the same envelope-tracking measure and
# inputs as bench_dsp_engine_quality, so its figures can be set beside other vocoders'.
# Needs lv2apply (lilv-utils), sox and espeak-ng; scores whichever of the two plug-ins below is
# installed (calf-plugins, lv2vocoder). Installs nothing.
set -euo pipefail
build=${1:-build/default}
quality="$build/bench/dsp_engine_quality/bench_dsp_engine_quality"
[ -x "$quality" ] || { echo "no $quality; build first" >&2; exit 1; }
command -v lv2apply >/dev/null || { echo "lv2apply not installed (Debian package lilv-utils)"; exit 0; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$quality" --write-inputs "$dir"
installed=$(lv2ls)

score() {  # name, plug-in URI, input channel order, extra lv2apply arguments...
  local name=$1 uri=$2 order=$3
  shift 3
  grep -qxF "$uri" <<<"$installed" || { echo "skip $name: not installed"; return; }
  local inputs=()
  for c in $order; do inputs+=("$dir/$c.wav"); done
  sox -M "${inputs[@]}" "$dir/in_$name.wav"
  lv2apply -i "$dir/in_$name.wav" -o "$dir/out_$name.wav" "$@" "$uri" >/dev/null
  "$quality" --score "$dir/speech.wav" "$dir/noise.wav" "$dir/out_$name.wav" "$name"
}

# Carrier on the main inputs, speech on the side-chain.
score calf_vocoder_default http://calf.sourceforge.net/plugins/Vocoder "noise noise speech speech"
score calf_vocoder_32_bands_hiq http://calf.sourceforge.net/plugins/Vocoder "noise noise speech speech" -c bands 3 -c hiq 1
score lv2vocoder_16_bands http://home.gna.org/lv2vocoder/1 "speech noise" -c active 16
