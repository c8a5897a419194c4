#!/usr/bin/env python3
"""The summary at the end of "make run": the files it lists with their lengths, the plug-in's
figures read from the benchmark and render lines, and missing figures said to be missing."""
import os
import struct
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "scripts"))
import run_summary  # noqa: E402


def write_wav(path, channels, rate, bits, frames):
    data = b"\0" * (frames * channels * bits // 8)
    fmt = struct.pack("<HHIIHH", 3 if bits == 32 else 1, channels, rate, rate * channels * bits // 8,
                      channels * bits // 8, bits)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + len(data)) + b"WAVE")
        f.write(b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data)


def main():
    failures = []

    def expect(text, wanted):
        if wanted not in text:
            failures.append("missing %r in:\n%s" % (wanted, text))

    with tempfile.TemporaryDirectory() as build:
        write_wav(os.path.join(build, "voice.wav"), 1, 48000, 16, 24000)
        write_wav(os.path.join(build, "vocoder-vst3-demo.wav"), 2, 48000, 32, 96000)
        with open(os.path.join(build, "broken.wav"), "wb") as f:
            f.write(b"RIFF")
        with open(os.path.join(build, "voice-spectrogram.png"), "wb") as f:
            f.write(b"\0" * 4096)
        with open(os.path.join(build, "other.png"), "wb") as f:
            f.write(b"\0")
        render = "wrote x through the VST3 bundle\nlatency_samples=1345 x_realtime=34.4 allocs_per_block=0.000\n"
        bench = ("== bench_vst3\nBENCH name=vst3_bundle_block64 rtf=0.5\n"
                 "BENCH name=vst3_bundle_block256 block=256 rtf=0.0164 p99=0.02 max=0.0392 allocs=0\n"
                 "BENCH name=editor_open open_ms=42 reopen_ms=3\nBENCH name=editor_instances mem_mb=7.5 note=x\n"
                 "BENCH name=editor_idle cpu_pct=0.84 seconds=3\nBENCH name=editor_repaint_2x repaint_ms=1.234\n")
        text = run_summary.summary(build, render, bench)
        expect(text, "voice.wav  (0.5 s, 48000 Hz, 1 channel)")
        expect(text, "vocoder-vst3-demo.wav  (2.0 s, 48000 Hz, 2 channels)")
        expect(text, "broken.wav  (not a readable WAV file)")
        expect(text, "voice-spectrogram.png  (4 kB picture)")
        if "other.png" in text:
            failures.append("a picture that is not the demo's is listed")
        expect(text, "real-time factor 0.0164 (61x faster than real time), 1.64 % of one core; slowest block 3.9 %")
        expect(text, "latency 1345 samples (28.02 ms at 48 kHz)")
        expect(text, "editor: opens in 42.0 ms, idle with moving meters 0.8 % of one core, "
                     "full repaint at 2x 1.23 ms, mem_mb 7.5 MB (editor_instances)")

        bare = run_summary.summary(build, "", "BENCH name=vst3_bundle_block256 rtf=oops\n")
        expect(bare, "real-time factor: missing")
        expect(bare, "latency: missing")
        expect(bare, "editor: no figures")

    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
