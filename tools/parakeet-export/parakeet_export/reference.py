"""Recorded speech for the self-check, text normalisation and word error rate."""

from __future__ import annotations

import re
import unicodedata
from dataclasses import dataclass
from pathlib import Path

import numpy as np

SPEECH_ROOT = Path("/usr/share/pocketsphinx/test/data")
_TRANSCRIPT_LINE = re.compile(r"^\s*(?:<s>)?\s*(.*?)\s*(?:</s>)?\s*\(([^()]+)\)\s*$")


@dataclass
class Clip:
    path: Path
    group: str          # "librivox" (required) or another recorded set of the package
    text: str | None    # transcript shipped with the package, if any


def read_transcripts(path: Path) -> dict[str, str]:
    """`<s> words </s> (utterance-id)` lines -> {utterance-id: words}."""
    table = {}
    if not path.is_file():
        return table
    for line in path.read_text(encoding="utf-8", errors="replace").splitlines():
        m = _TRANSCRIPT_LINE.match(line)
        if m:
            table[m.group(2).strip()] = " ".join(m.group(1).split())
    return table


def find_clips(root: Path = SPEECH_ROOT) -> list[Clip]:
    """Every LibriVox clip, then the package's other 16 kHz recordings (spoken cards, raw files)."""
    clips: list[Clip] = []
    librivox = root / "librivox"
    texts = read_transcripts(librivox / "transcription")
    for wav in sorted(librivox.glob("*.wav")):
        clips.append(Clip(wav, "librivox", texts.get(wav.stem)))
    cards = root / "cards"
    texts = read_transcripts(cards / "cards.transcription")
    for wav in sorted(cards.glob("*.wav")):
        clips.append(Clip(wav, "cards", texts.get(wav.stem)))
    for raw in sorted(root.glob("*.raw")) + sorted(root.glob("*/*.raw")):
        clips.append(Clip(raw, "raw", None))
    return clips


def load_audio(path: Path) -> np.ndarray:
    """Mono float32 samples in [-1, 1); `.raw` files are headerless 16 kHz 16-bit little-endian."""
    if path.suffix == ".raw":
        return (np.fromfile(path, dtype="<i2").astype(np.float32) / 32768.0)
    import soundfile

    samples, rate = soundfile.read(str(path), dtype="float32", always_2d=True)
    if rate != 16000:
        raise ValueError(f"{path}: {rate} Hz, expected 16000")
    return samples.mean(axis=1) if samples.shape[1] > 1 else samples[:, 0]


def normalise(text: str) -> list[str]:
    """Lower case, punctuation removed (apostrophes join, other marks separate words)."""
    text = unicodedata.normalize("NFKC", text).lower().replace("'", "").replace("\u2019", "")
    text = "".join(ch if ch.isalnum() or ch.isspace() else " " for ch in text)
    return text.split()


def word_errors(reference: list[str], hypothesis: list[str]) -> int:
    """Levenshtein distance over words (substitutions, insertions, deletions)."""
    previous = list(range(len(hypothesis) + 1))
    for i, ref_word in enumerate(reference, 1):
        current = [i] + [0] * len(hypothesis)
        for j, hyp_word in enumerate(hypothesis, 1):
            current[j] = min(previous[j] + 1, current[j - 1] + 1,
                             previous[j - 1] + (ref_word != hyp_word))
        previous = current
    return previous[-1]


def ids_to_text(ids: list[int], pieces: dict[int, str]) -> str:
    """Join SentencePiece-style pieces; '▁' starts a word."""
    return "".join(pieces[i] for i in ids).replace("\u2581", " ").strip()
