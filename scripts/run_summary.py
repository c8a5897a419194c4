#!/usr/bin/env python3
"""The last lines of "make run": what it wrote, and the plug-in's figures a person reads first.

Usage: run_summary.py <build folder> <render output> <benchmark output>

The render output is what tools/vst3-render printed ("latency_samples=..."); the benchmark output
holds the "BENCH name=... key=value" lines of bench/run_all. Figures that did not come are said
to be missing, never made up.
"""

import os
import struct
import sys

BLOCK = 256


def bench_lines(text):
    """{name: {key: value}} of the BENCH lines; values that are not numbers are left out."""
    lines = {}
    for line in text.splitlines():
        words = line.split()
        if not words or words[0] != "BENCH":
            continue
        fields = dict(w.split("=", 1) for w in words[1:] if "=" in w)
        name = fields.pop("name", None)
        if name is None:
            continue
        numbers = {}
        for key, value in fields.items():
            try:
                numbers[key] = float(value)
            except ValueError:
                pass
        lines[name] = numbers
    return lines


def render_figures(text):
    """The key=value words the render printed (latency_samples, x_realtime, ...)."""
    figures = {}
    for word in text.split():
        key, sep, value = word.partition("=")
        if sep:
            try:
                figures[key] = float(value)
            except ValueError:
                pass
    return figures


def wav_description(path):
    """"3.9 s, 48000 Hz, 2 channels" from the file's header, or None for a file it cannot read."""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError:
        return None
    if len(data) < 12 or data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        return None
    pos, channels, rate, bits, frames_bytes = 12, 0, 0, 0, None
    while pos + 8 <= len(data):
        chunk, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        if chunk == b"fmt " and size >= 16:
            channels, rate, _, _, bits = struct.unpack("<HIIHH", data[pos + 10:pos + 24])
        elif chunk == b"data":
            frames_bytes = min(size, len(data) - pos - 8)
        pos += 8 + size + (size & 1)
    if not channels or not rate or not bits or frames_bytes is None:
        return None
    seconds = frames_bytes / (channels * rate * bits // 8)
    return "%.1f s, %d Hz, %d channel%s" % (seconds, rate, channels, "" if channels == 1 else "s")


def written_files(build):
    """The demo's outputs in the build folder: the WAVs, their spectrograms and the editor's pictures."""
    rows = []
    for name in sorted(os.listdir(build)):
        path = os.path.join(build, name)
        if not os.path.isfile(path):
            continue
        if name.endswith(".wav"):
            rows.append((path, wav_description(path) or "not a readable WAV file"))
        elif name.endswith(".png") and ("spectrogram" in name or name.startswith("editor")):
            rows.append((path, "%d kB picture" % max(1, os.path.getsize(path) // 1024)))
    return rows


def plugin_lines(benches, render):
    bundle = benches.get("vst3_bundle_block%d" % BLOCK)
    out = []
    if bundle and "rtf" in bundle:
        rtf = bundle["rtf"]
        line = "real-time factor %.4f (%.0fx faster than real time), %.2f %% of one core" % (rtf, 1 / rtf, 100 * rtf)
        if "max" in bundle:
            line += "; slowest block %.1f %% of its duration" % (100 * bundle["max"])
        out.append(line)
    else:
        out.append("real-time factor: missing (bench_vst3 printed no vst3_bundle_block%d line)" % BLOCK)
    if "latency_samples" in render:
        samples = render["latency_samples"]
        out.append("latency %d samples (%.2f ms at 48 kHz)" % (samples, samples / 48.0))
    else:
        out.append("latency: missing (vst3-render printed none)")
    return out


def editor_lines(benches):
    """The editor's open time, idle CPU, full repaints and memory per instance, from the editor
    benchmarks' lines."""
    opened = benches.get("editor_open", {})
    idle = benches.get("editor_idle", {})
    memory = [(name, key, value) for name, figures in sorted(benches.items()) if name.startswith("editor")
              for key, value in figures.items() if key.endswith("_mb")]
    parts = []
    if "open_ms" in opened:
        parts.append("opens in %.1f ms" % opened["open_ms"])
    if "cpu_pct" in idle:
        parts.append("idle with moving meters %.1f %% of one core" % idle["cpu_pct"])
    for scale in ("1x", "2x"):
        repaint = benches.get("editor_repaint_" + scale, {})
        if "repaint_ms" in repaint:
            parts.append("full repaint at %s %.2f ms" % (scale, repaint["repaint_ms"]))
    for name, key, value in memory:
        parts.append("%s %.1f MB (%s)" % (key, value, name))
    return ["editor: " + ", ".join(parts)] if parts else ["editor: no figures (the editor benchmark printed none)"]


def summary(build, render_text, bench_text):
    benches, render = bench_lines(bench_text), render_figures(render_text)
    lines = ["== What make run wrote"]
    lines += ["  %s  (%s)" % row for row in written_files(build)]
    lines.append("== The plug-in through its VST3 bundle, blocks of %d at 48 kHz" % BLOCK)
    lines += ["  " + line for line in plugin_lines(benches, render) + editor_lines(benches)]
    return "\n".join(lines)


def main():
    if len(sys.argv) != 4:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    build, render_path, bench_path = sys.argv[1:]
    texts = []
    for path in (render_path, bench_path):
        try:
            with open(path, encoding="utf-8", errors="replace") as f:
                texts.append(f.read())
        except OSError:
            texts.append("")
    print(summary(build, *texts))
    return 0


if __name__ == "__main__":
    sys.exit(main())
