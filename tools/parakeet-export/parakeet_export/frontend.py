"""Reference log-mel front end for the exported encoder.

This is the converter's own check of the graphs, written to the same table the
product's C++ front end follows: it reads only the valid samples and hands the
encoder only the valid frames, so padding never enters the normalisation.
"""

from __future__ import annotations

import numpy as np

SAMPLE_RATE = 16000
N_FFT = 512
HOP = 160
WIN = 400
N_MELS = 128
PREEMPHASIS = 0.97
LOG_GUARD = 2.0 ** -24
NORM_EPS = 1e-5


def _hz_to_mel(f: np.ndarray) -> np.ndarray:
    """Slaney mel scale: linear below 1 kHz, logarithmic above."""
    f = np.asarray(f, dtype=np.float64)
    f_sp = 200.0 / 3.0
    min_log_hz = 1000.0
    min_log_mel = min_log_hz / f_sp
    logstep = np.log(6.4) / 27.0
    return np.where(f >= min_log_hz, min_log_mel + np.log(np.maximum(f, 1e-10) / min_log_hz) / logstep, f / f_sp)


def _mel_to_hz(m: np.ndarray) -> np.ndarray:
    m = np.asarray(m, dtype=np.float64)
    f_sp = 200.0 / 3.0
    min_log_hz = 1000.0
    min_log_mel = min_log_hz / f_sp
    logstep = np.log(6.4) / 27.0
    return np.where(m >= min_log_mel, min_log_hz * np.exp(logstep * (m - min_log_mel)), f_sp * m)


def mel_filters(n_mels: int = N_MELS, n_fft: int = N_FFT, sample_rate: int = SAMPLE_RATE,
                f_min: float = 0.0, f_max: float | None = None) -> np.ndarray:
    """Triangular filters on the Slaney scale with Slaney area normalisation, [n_mels, n_fft//2+1]."""
    f_max = sample_rate / 2 if f_max is None else f_max
    bins = np.linspace(0.0, sample_rate / 2, n_fft // 2 + 1)
    edges = _mel_to_hz(np.linspace(_hz_to_mel(f_min), _hz_to_mel(f_max), n_mels + 2))
    widths = np.diff(edges)
    ramps = edges[:, None] - bins[None, :]
    lower = -ramps[:-2] / widths[:-1, None]
    upper = ramps[2:] / widths[1:, None]
    weights = np.maximum(0.0, np.minimum(lower, upper))
    weights *= (2.0 / (edges[2:] - edges[:-2]))[:, None]
    return weights


_FILTERS = mel_filters()
_WINDOW = np.zeros(N_FFT)
_WINDOW[(N_FFT - WIN) // 2:(N_FFT - WIN) // 2 + WIN] = np.hanning(WIN)  # symmetric Hann


def features(samples: np.ndarray, audio_length: int | None = None) -> np.ndarray:
    """Normalised log-mel features [1, 128, L] for the first `audio_length` samples.

    L = floor(N / 160). Fewer than two frames cannot be normalised (the variance
    divides by L - 1), so such input is refused.
    """
    x = np.asarray(samples, dtype=np.float64).reshape(-1)
    n = x.shape[0] if audio_length is None else int(audio_length)
    if n > x.shape[0]:
        raise ValueError(f"audio_length {n} exceeds the {x.shape[0]} samples given")
    x = x[:n]
    frames = n // HOP
    if frames < 2:
        raise ValueError(f"{n} samples give {frames} frames; at least 2 are needed")

    y = np.empty_like(x)
    y[0] = x[0]
    y[1:] = x[1:] - PREEMPHASIS * x[:-1]

    pad = N_FFT // 2
    padded = np.concatenate([np.zeros(pad), y, np.zeros(pad)])
    idx = np.arange(frames)[:, None] * HOP + np.arange(N_FFT)[None, :]
    spectrum = np.fft.rfft(padded[idx] * _WINDOW, n=N_FFT, axis=1)
    power = spectrum.real ** 2 + spectrum.imag ** 2          # [L, 257]
    mel = np.log(power @ _FILTERS.T + LOG_GUARD)              # [L, 128]

    mean = mel.mean(axis=0)
    std = np.sqrt(((mel - mean) ** 2).sum(axis=0) / (frames - 1))
    norm = (mel - mean) / (std + NORM_EPS)
    return norm.T[None].astype(np.float32)
