#!/usr/bin/env bash
# Scores the LV2 vocoders installed on this machine with the same spectral-shape distance and
# inputs as bench_dsp_engine_quality (which runs this script after its own lines), for both of
# its carriers, so their figures print beside ours:
#   BENCH name=lsd_<vocoder>_<carrier> lsd_output_db=... lsd_carrier_db=... lag_ms=...
# Argument: the build tree (default build/default) or the benchmark executable itself.
# Needs lv2apply (lilv-utils) and sox; scores whichever of the plug-ins below is installed
# (calf-plugins, lv2vocoder; scripts/setup.sh --lv2-vocoders installs all three). Installs nothing.
set -euo pipefail
target=${1:-build/default}
if [ -f "$target" ]; then
  quality=$target
else
  quality="$target/bench/dsp_engine_quality/bench_dsp_engine_quality"
fi
[ -x "$quality" ] || { echo "no $quality; build first" >&2; exit 1; }
command -v lv2apply >/dev/null || { echo "lv2apply not installed (Debian package lilv-utils)"; exit 0; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$quality" --write-inputs "$dir"
installed=$(lv2ls)

score() {  # name, plug-in URI, input channel order (carrier for "carrier"), extra lv2apply arguments...
  local name=$1 uri=$2 order=$3
  shift 3
  grep -qxF "$uri" <<<"$installed" || { echo "skip $name: not installed"; return; }
  local carrier
  for carrier in noise chord; do
    local inputs=()
    for c in $order; do inputs+=("$dir/${c/carrier/$carrier}.wav"); done
    sox -M "${inputs[@]}" "$dir/in_$name.wav"
    lv2apply -i "$dir/in_$name.wav" -o "$dir/out_$name.wav" "$@" "$uri" >/dev/null
    "$quality" --score "$dir/speech.wav" "$dir/$carrier.wav" "$dir/out_$name.wav" "${name}_$carrier"
  done
}

# Carrier on the main inputs, speech on the side-chain.
score calf_vocoder_default http://calf.sourceforge.net/plugins/Vocoder "carrier carrier speech speech"
score calf_vocoder_32_bands_hiq http://calf.sourceforge.net/plugins/Vocoder "carrier carrier speech speech" \
  -c bands 3 -c hiq 1
score lv2vocoder_16_bands http://home.gna.org/lv2vocoder/1 "speech carrier" -c active 16
