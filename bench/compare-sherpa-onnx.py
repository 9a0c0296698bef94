#!/usr/bin/env python3
"""The transcription benchmark's yardstick: sherpa-onnx's offline transducer
recogniser (greedy, model_type nemo_transducer) on the same files, printing
the same JSON lines as `tessivar-bench transcribe` (no networks_s or
feature_frames: it gives no such figures).

Run it from a throw-away virtual environment outside the repository:
    python3 -m venv /tmp/sherpa && /tmp/sherpa/bin/pip install sherpa-onnx numpy
    /tmp/sherpa/bin/python3 bench/compare-sherpa-onnx.py --export DIR --threads N FILE...
DIR holds encoder.int8.onnx, decoder.int8.onnx, joiner.int8.onnx and tokens.txt.

With --tessivar BENCH --models REPOSITORY --rounds R it takes turns with
`BENCH transcribe --bare-encoder -` in one run, so that both see the same
load: R rounds over the files, each file by both programs one after the
other (the order swapping every round, a pause before each). It prints every measurement, then
one summary line per file with the medians and the load averages seen.
"""

import argparse
import json
import os
import statistics
import subprocess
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
    parser.add_argument("--tessivar", type=Path, help="tessivar-bench, to take turns with")
    parser.add_argument("--models", type=Path, help="the repository folder that tessivar-bench loads")
    parser.add_argument("--rounds", type=int, default=10)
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
    if arguments.tessivar:
        take_turns(arguments, transcribe)
        return
    for path in arguments.files:
        samples = samples_of(path)
        reset_peak_memory()
        start = time.perf_counter()
        text = transcribe(samples)
        total = time.perf_counter() - start
        print(json.dumps({"file": path.name, "text": text, "audio_s": len(samples) / 16000.0, "total_s": total,
                          "peak_rss_mb": peak_memory_mb()}), flush=True)


def take_turns(arguments, transcribe) -> None:
    command = [str(arguments.tessivar), "transcribe", "--threads", str(arguments.threads), "--bare-encoder", "-"]
    if arguments.models:
        command[2:2] = ["--models", str(arguments.models)]
    tessivar = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

    def ours(path: Path) -> dict:
        tessivar.stdin.write(f"{path}\n")
        tessivar.stdin.flush()
        return json.loads(tessivar.stdout.readline())

    def theirs(path: Path) -> dict:
        samples = samples_of(path)
        start = time.perf_counter()
        text = transcribe(samples)
        return {"file": path.name, "text": text, "audio_s": len(samples) / 16000.0,
                "total_s": time.perf_counter() - start}

    runs = {path: {"tessivar": [], "sherpa-onnx": []} for path in arguments.files}
    loads = []
    for round_index in range(arguments.rounds):
        for path in arguments.files:
            turns = [("tessivar", ours), ("sherpa-onnx", theirs)]
            for program, run in turns if round_index % 2 == 0 else reversed(turns):
                time.sleep(0.3)  # the other program's threads may spin for a while after its run
                loads.append(os.getloadavg()[0])
                line = run(path)
                line.update(program=program, round=round_index, load=loads[-1])
                runs[path][program].append(line)
                print(json.dumps(line), flush=True)
    tessivar.stdin.close()
    print(tessivar.stdout.read().strip(), flush=True)  # its idle line
    tessivar.wait()
    for path in arguments.files:
        print(json.dumps(summary(path, runs[path], loads)), flush=True)


def summary(path: Path, runs: dict, loads: list) -> dict:
    def median(program: str, key: str):
        values = [line[key] for line in runs[program] if key in line]
        return statistics.median(values) if values else None

    ours, theirs = median("tessivar", "total_s"), median("sherpa-onnx", "total_s")
    texts = {line["text"] for program in runs.values() for line in program}
    return {"summary": path.name, "tessivar_s": ours,
            "sherpa_onnx_s": theirs, "speed_up": theirs / ours, "encoder_s": median("tessivar", "encoder_s"),
            "bare_encoder_s": median("tessivar", "bare_encoder_s"),
            "outside_encoder_s": median("tessivar", "outside_encoder_s"), "same_text": len(texts) == 1,
            "load_min": min(loads), "load_max": max(loads)}


if __name__ == "__main__":
    main()
