#!/usr/bin/env python3
"""The synthesis benchmark's yardstick: kokoro-onnx on the same graph, voice
and text, printing the same JSON line as `tessivar-bench synthesize`
(networks_s is the time inside its ONNX Runtime session, rendered_s the
audio its graph computed before any trimming, processor_s the processor time
of all its threads).

Run it from a throw-away virtual environment outside the repository:
    python3 -m venv /tmp/kokoro && /tmp/kokoro/bin/pip install kokoro-onnx soundfile
    /tmp/kokoro/bin/python3 bench/compare-kokoro-onnx.py --graph MODEL.onnx --voice-file NAME.bin \\
        --threads N TEXT_FILE OUT.wav
NAME.bin is a voice as the kokoro-js package ships it: 510 rows of 256
little-endian floats; it is handed over as an .npz of shape (510, 1, 256).
"""

import argparse
import asyncio
import json
import tempfile
import time
from pathlib import Path

import numpy as np
import onnxruntime as rt
import soundfile
from kokoro_onnx import Kokoro


def peak_memory_mb() -> float:
    for line in Path("/proc/self/status").read_text().splitlines():
        if line.startswith("VmHWM:"):
            return int(line.split()[1]) / 1024.0
    return 0.0


class TimedSession:
    """An InferenceSession that adds up the time of its runs and the samples
    they computed."""

    def __init__(self, session: rt.InferenceSession):
        self._session = session
        self._model_path = session._model_path
        self.seconds = 0.0
        self.samples = 0

    def run(self, *args, **kwargs):
        start = time.perf_counter()
        try:
            outputs = self._session.run(*args, **kwargs)
        finally:
            self.seconds += time.perf_counter() - start
        self.samples += outputs[0].size
        return outputs

    def __getattr__(self, name):
        return getattr(self._session, name)


async def speak(kokoro: Kokoro, text: str, voice: str, speed: float):
    start = time.perf_counter()
    first = None
    pieces = []
    async for samples, _ in kokoro.create_stream(text, voice=voice, speed=speed, lang="en-us"):
        if first is None:
            first = time.perf_counter() - start
        pieces.append(samples)
    return np.concatenate(pieces), time.perf_counter() - start, first


def main() -> None:
    parser = argparse.ArgumentParser()
    parser.add_argument("--graph", type=Path, required=True)
    parser.add_argument("--voice-file", type=Path, required=True)
    parser.add_argument("--threads", type=int, required=True)
    parser.add_argument("--speed", type=float, default=1.0)
    parser.add_argument("text", type=Path)
    parser.add_argument("output", type=Path)
    arguments = parser.parse_args()
    voice = arguments.voice_file.stem
    rows = np.fromfile(arguments.voice_file, dtype="<f4").reshape(510, 1, 256)
    voices = Path(tempfile.mkdtemp()) / "voices.npz"
    np.savez(voices, **{voice: rows})
    options = rt.SessionOptions()
    options.intra_op_num_threads = arguments.threads
    options.inter_op_num_threads = 1
    session = TimedSession(rt.InferenceSession(str(arguments.graph), options, providers=["CPUExecutionProvider"]))
    kokoro = Kokoro.from_session(session, str(voices))
    text = arguments.text.read_text()
    kokoro.create("Warm up.", voice=voice)
    session.seconds = 0.0
    session.samples = 0
    processor = time.process_time()
    audio, total, first = asyncio.run(speak(kokoro, text, voice, arguments.speed))
    processor = time.process_time() - processor
    soundfile.write(str(arguments.output), audio, 24000)
    print(json.dumps({"audio_s": len(audio) / 24000.0, "total_s": total, "networks_s": session.seconds,
                      "rendered_s": session.samples / 24000.0,
                      "first_audio_s": first, "processor_s": processor, "threads": arguments.threads, "peak_rss_mb": peak_memory_mb()}))


if __name__ == "__main__":
    main()
