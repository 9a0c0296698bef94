"""The output folder: tokens, vocabulary, bundle manifests and the two repository folders."""

from __future__ import annotations

import hashlib
import json
import os
from pathlib import Path

from . import atomic

REPOSITORY = "parakeet-tdt-0.6b-v3-coreml"
BLANK_PIECE = "<blk>"
ENCODER_DATA = "encoder.onnx.data"

# bundle folder -> (adapter, graph base name or None)
BUNDLES = {
    "Preprocessor.mlmodelc": ("parakeet-preprocessor", None),
    "Encoder.mlmodelc": ("parakeet-encoder", "encoder"),
    "Decoder.mlmodelc": ("parakeet-decoder", "decoder"),
    "JointDecision.mlmodelc": ("parakeet-joint", "joiner"),
}


def default_root() -> Path:
    cache = os.environ.get("XDG_CACHE_HOME") or str(Path.home() / ".cache")
    return Path(cache) / "tessivar" / "real-models" / "parakeet-tdt-0.6b-v3"


def sha256_file(path: Path) -> str:
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


def tokens_text(tokenizer_json: dict) -> str:
    """`piece id` lines in id order from a BPE tokenizer.json, the blank last with the next id."""
    vocab = tokenizer_json["model"]["vocab"]
    by_id = sorted(vocab.items(), key=lambda kv: kv[1])
    ids = [i for _, i in by_id]
    if ids != list(range(len(ids))):
        raise ValueError("tokenizer vocabulary ids are not 0..n-1 without gaps")
    for piece, _ in by_id:
        if not piece or any(ch in piece for ch in " \n\r"):
            raise ValueError(f"token piece {piece!r} cannot be written as a 'piece id' line")
    lines = [f"{piece} {i}\n" for piece, i in by_id]
    lines.append(f"{BLANK_PIECE} {len(by_id)}\n")
    return "".join(lines)


def parse_tokens(text: str) -> dict[int, str]:
    """id -> piece, splitting each line at its last space."""
    table: dict[int, str] = {}
    for line in text.splitlines():
        if not line:
            continue
        piece, _, number = line.rpartition(" ")
        table[int(number)] = piece
    return table


def vocab_json(tokens: str) -> str:
    table = parse_tokens(tokens)
    return json.dumps({str(i): table[i] for i in sorted(table)}, ensure_ascii=False, indent=0) + "\n"


def manifest(adapter: str, graph: str | None) -> str:
    doc = {"format": "tessivar-model", "version": 1, "adapter": adapter}
    if graph is not None:
        doc["graph"] = graph
    return json.dumps(doc) + "\n"


def graph_files(variant: str, base: str) -> list[str]:
    """Files that make up one graph in export/: int8 is one file; the float32 encoder has its data file."""
    if variant == "int8":
        return [f"{base}.int8.onnx"]
    if base == "encoder":
        return ["encoder.onnx", ENCODER_DATA]
    return [f"{base}.onnx"]


def build_repository(export_dir: Path, root: Path, variant: str) -> Path:
    """Lay out ROOT/<variant>/<repository>/ from export/, hard-linking the graphs."""
    repo = root / variant / REPOSITORY
    tokens = (export_dir / "tokens.txt").read_text(encoding="utf-8")
    for bundle, (adapter, base) in BUNDLES.items():
        folder = repo / bundle
        graph = None
        if base is not None:
            names = graph_files(variant, base)
            graph = names[0]
            for name in names:
                atomic.link(export_dir / name, folder / name)
        atomic.write_text(folder / "coremldata.bin", manifest(adapter, graph))
    atomic.write_text(repo / "parakeet_vocab.json", vocab_json(tokens))
    return repo


def graph_paths(repo: Path) -> dict[str, Path]:
    """Resolve each bundle's graph through its manifest, as the product does; base name -> path."""
    found = {}
    for bundle, (adapter, base) in BUNDLES.items():
        doc = json.loads((repo / bundle / "coremldata.bin").read_text(encoding="utf-8"))
        if doc.get("adapter") != adapter:
            raise ValueError(f"{bundle}: adapter {doc.get('adapter')!r}, expected {adapter!r}")
        if base is None:
            continue
        path = (repo / bundle / doc["graph"]).resolve()
        if repo.resolve() not in path.parents:
            raise ValueError(f"{bundle}: graph {doc['graph']!r} lies outside the repository folder")
        found[base] = path
    return found
