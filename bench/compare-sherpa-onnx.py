#!/usr/bin/env python3
"""The transcription benchmark's yardstick: sherpa-onnx's offline transducer
recogniser (greedy, model_type nemo_transducer) on the same files, printing
the same JSON lines as `tessivar-bench transcribe` (no networks_s or
feature_frames: it gives no such figures).

Run it from a throw-away virtual environment outside the repository:
    python3 -m venv /tmp/sherpa && /tmp/sherpa/bin/pip install sherpa-onnx numpy
    /tmp/sherpa/bin/python3 bench/compare-sherpa-onnx.py --export DIR --threads N FILE...
DIR holds encoder.int8.onnx, decoder.int8.onnx, joiner.int8.onnx and tokens.txt.
"""

import argparse
import json
import time
import wave
from pathlib import Path

import numpy as np
import sherpa_onnx


def peak_memory_mb() -> float:
    for line in Path("/proc/self/status").read_text().splitlines():
        if line.startswith("VmHWM:"):
            return int(line.split()[1]) / 1024.0
    return 0.0


def reset_peak_memory() -> None:
    Path("/proc/self/clear_refs").write_text("5")


def samples_of(path: Path) -> np.ndarray:
    with wave.open(str(path)) as audio:
        if audio.getframerate() != 16000 or audio.getnchannels() != 1 or audio.getsampwidth() != 2:
            raise SystemExit(f"{path}: 16 kHz 16-bit mono expected")
        pcm = np.frombuffer(audio.readframes(audio.getnframes()), dtype="<i2")
    return pcm.astype(np.float32) / 32768.0


def main() -> None:
    parser = argparse.ArgumentParser()
    parser.add_argument("--export", type=Path, required=True)
    parser.add_argument("--threads", type=int, required=True)
    parser.add_argument("files", type=Path, nargs="+")
    arguments = parser.parse_args()
    folder = arguments.export
    recogniser = sherpa_onnx.OfflineRecognizer.from_transducer(
        encoder=str(folder / "encoder.int8.onnx"), decoder=str(folder / "decoder.int8.onnx"),
        joiner=str(folder / "joiner.int8.onnx"), tokens=str(folder / "tokens.txt"),
        num_threads=arguments.threads, model_type="nemo_transducer", decoding_method="greedy_search",
        feature_dim=128)

    def transcribe(samples: np.ndarray) -> str:
        stream = recogniser.create_stream()
        stream.accept_waveform(16000, samples)
        recogniser.decode_stream(stream)
        return stream.result.text

    transcribe(np.zeros(16000, dtype=np.float32))  # the first run plans the graphs
    for path in arguments.files:
        samples = samples_of(path)
        reset_peak_memory()
        start = time.perf_counter()
        text = transcribe(samples)
        total = time.perf_counter() - start
        print(json.dumps({"file": path.name, "text": text, "audio_s": len(samples) / 16000.0, "total_s": total,
                          "peak_rss_mb": peak_memory_mb()}), flush=True)


if __name__ == "__main__":
    main()
