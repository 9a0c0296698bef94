"""The speaker refinement's formulas in NumPy, on one thread: the yardstick of
`tessivar-bench vbx`. Same sizes, same kind of data (frames around speaker
centres, a warm start with a tenth of them wrong), 20 iterations without a
convergence test; prints one JSON line with the median of five runs.

    python3 -m venv /tmp/vbx && /tmp/vbx/bin/pip install numpy
    /tmp/vbx/bin/python3 bench/vbx-numpy.py [--frames T] [--dimension D] [--speakers K] [--iterations N]
"""

import os

for variable in ("OMP_NUM_THREADS", "OPENBLAS_NUM_THREADS", "MKL_NUM_THREADS", "BLIS_NUM_THREADS"):
    os.environ[variable] = "1"

import argparse  # noqa: E402
import json  # noqa: E402
import time  # noqa: E402

import numpy as np  # noqa: E402


def make_input(frames, dimension, speakers, generator):
    centres = 0.5 * generator.standard_normal((speakers, dimension))
    truth = generator.integers(0, speakers, frames)
    features = centres[truth] + generator.standard_normal((frames, dimension))
    labels = np.where(np.arange(frames) % 10 == 0, generator.integers(0, speakers, frames), truth)
    gamma = np.zeros((frames, speakers))
    gamma[np.arange(frames), labels] = 1.0
    return features, np.ones(dimension), gamma


def vbx(X, phi, gamma, iterations, Fa=0.07, Fb=0.8, smoothing=7.0):
    gamma = np.exp(smoothing * gamma - (smoothing * gamma).max(axis=1, keepdims=True))
    gamma /= gamma.sum(axis=1, keepdims=True)
    K = gamma.shape[1]
    pi = np.full(K, 1.0 / K)
    phi = np.maximum(phi, 1e-12)
    rho = X * np.sqrt(phi)
    G = -0.5 * (np.sum(X**2, axis=1) + X.shape[1] * np.log(2 * np.pi))
    elbos = []
    for _ in range(iterations):
        invL = 1.0 / (1 + Fa / Fb * gamma.sum(axis=0)[:, None] * phi)
        alpha = Fa / Fb * invL * (gamma.T @ rho)
        log_p = Fa * (rho @ alpha.T - 0.5 * ((invL + alpha**2) @ phi) + G[:, None])
        y = log_p + np.log(np.maximum(pi, 1e-8))
        maximum = y.max(axis=1, keepdims=True)
        e = np.exp(y - maximum)
        total = e.sum(axis=1, keepdims=True)
        gamma = e / total
        pi = gamma.sum(axis=0) / gamma.sum()
        evidence = np.sum(maximum[:, 0] + np.log(total[:, 0]))
        elbos.append(evidence + Fb / 2 * (np.sum(np.log(invL) - invL - alpha**2) + invL.size))
    return gamma, pi, elbos


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--frames", type=int, default=10000)
    parser.add_argument("--dimension", type=int, default=128)
    parser.add_argument("--speakers", type=int, default=20)
    parser.add_argument("--iterations", type=int, default=20)
    arguments = parser.parse_args()
    X, phi, gamma = make_input(arguments.frames, arguments.dimension, arguments.speakers, np.random.default_rng(7))
    seconds = []
    for _ in range(5):
        start = time.perf_counter()
        vbx(X, phi, gamma, arguments.iterations)
        seconds.append(time.perf_counter() - start)
    seconds.sort()
    print(json.dumps({"benchmark": "vbx-numpy", "frames": arguments.frames, "dimension": arguments.dimension,
                      "speakers": arguments.speakers, "iterations": arguments.iterations, "numpy": np.__version__,
                      "seconds": round(seconds[2], 4), "fastest_seconds": round(seconds[0], 4)}))


if __name__ == "__main__":
    main()
