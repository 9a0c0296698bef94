"""Greedy token-and-duration decoding over the exported graphs (the converter's self-check)."""

from __future__ import annotations

from dataclasses import dataclass, field
from pathlib import Path
from typing import Callable

import numpy as np

DURATIONS = 5  # the joiner's last five scores: advance 0..4 frames


@dataclass
class Decoded:
    tokens: list[int] = field(default_factory=list)
    frames: list[int] = field(default_factory=list)   # encoder frame of each token
    forced_advances: int = 0                            # times the per-frame cap moved on


# step(token, state) -> (decoder_output, state);  joint(frame_index, decoder_output) -> scores [K]
StepFn = Callable[[int, object], tuple[np.ndarray, object]]
JointFn = Callable[[int, np.ndarray], np.ndarray]


def greedy(frames: int, step: StepFn, joint: JointFn, initial_state, blank: int,
           start_token: int, max_symbols_per_frame: int = 10) -> Decoded:
    """Greedy TDT decoding over `frames` valid encoder frames.

    At each frame the best token (among the first K-5 scores, blank included)
    and the best duration are taken. A token other than blank is emitted and
    advances the prediction network; the frame pointer moves by the duration.
    A blank with duration 0 still moves one frame, and after
    `max_symbols_per_frame` tokens at one frame the pointer is forced on, so the
    loop always ends.
    """
    out = Decoded()
    decoder_output, state = step(start_token, initial_state)
    t = 0
    at_frame = 0
    while t < frames:
        scores = joint(t, decoder_output)
        token = int(np.argmax(scores[:-DURATIONS]))
        duration = int(np.argmax(scores[-DURATIONS:]))
        if token != blank:
            out.tokens.append(token)
            out.frames.append(t)
            decoder_output, state = step(token, state)
            at_frame += 1
            if duration == 0 and at_frame >= max_symbols_per_frame:
                duration = 1
                out.forced_advances += 1
        elif duration == 0:
            duration = 1
        if duration > 0:
            at_frame = 0
        t += duration
    return out


class OnnxRecognizer:
    """The three graphs in ONNX Runtime, bound by position as the product binds them."""

    def __init__(self, graphs: dict[str, Path], encoder_threads: int, blank: int, start_token: int):
        import onnxruntime as ort

        def session(name: str, threads: int):
            options = ort.SessionOptions()
            options.intra_op_num_threads = threads
            options.inter_op_num_threads = 1
            options.add_session_config_entry("session.intra_op.allow_spinning", "0")
            return ort.InferenceSession(str(graphs[name]), options, providers=["CPUExecutionProvider"])

        self.encoder = session("encoder", encoder_threads)
        self.decoder = session("decoder", 1)
        self.joiner = session("joiner", 1)
        self.blank = blank
        self.start_token = start_token
        self._dec_in = [i.name for i in self.decoder.get_inputs()]
        self._join_in = [i.name for i in self.joiner.get_inputs()]
        self._enc_in = [i.name for i in self.encoder.get_inputs()]
        state_shape = self.decoder.get_inputs()[2].shape
        self._state_shape = tuple(int(d) for d in state_shape)

    def encode(self, features: np.ndarray) -> np.ndarray:
        """[1,128,L] -> the valid encoder frames, [1024, T']."""
        length = np.array([features.shape[2]], dtype=np.int64)
        outputs, lengths = self.encoder.run(None, {self._enc_in[0]: features, self._enc_in[1]: length})
        return outputs[0, :, : int(lengths[0])]

    def decode(self, encoded: np.ndarray, max_symbols_per_frame: int = 10) -> Decoded:
        one = np.array([1], dtype=np.int32)

        def step(token: int, state):
            h, c = state
            out, _, h, c = self.decoder.run(None, {
                self._dec_in[0]: np.array([[token]], dtype=np.int32), self._dec_in[1]: one,
                self._dec_in[2]: h, self._dec_in[3]: c})
            return out, (h, c)

        def joint(t: int, decoder_output: np.ndarray) -> np.ndarray:
            frame = np.ascontiguousarray(encoded[None, :, t:t + 1])
            return self.joiner.run(None, {self._join_in[0]: frame, self._join_in[1]: decoder_output})[0].reshape(-1)

        zeros = np.zeros(self._state_shape, dtype=np.float32)
        return greedy(encoded.shape[1], step, joint, (zeros, zeros.copy()), self.blank, self.start_token,
                      max_symbols_per_frame)
