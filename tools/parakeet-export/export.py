#!/usr/bin/env python3
"""Convert NVIDIA Parakeet TDT 0.6b v3 into the ONNX graphs and repository folders Orvanta loads.

    python export.py [--output ROOT] [--threads N]

Downloads the pinned weights through the model hub (the usual cache applies),
exports float32 and int8 graphs, lays out the repository folders, checks the
graphs against transformers' own transcripts of recorded speech, writes
reference.json and, last, COMPLETE.
"""

from __future__ import annotations

import argparse
import gc
import hashlib
import json
import os
import resource
import shutil
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))

from parakeet_export import (FORMAT_VERSION, MODEL_ID, MODEL_REVISION, MODEL_URL,  # noqa: E402
                             TOKENS_SHA256)
from parakeet_export import atomic, layout, reference  # noqa: E402

# The shapes the product's adapters are written for.
EXPECTED = {
    "feat_dim": 128,
    "encoder_hidden": 1024,
    "pred_hidden": 640,
    "pred_rnn_layers": 2,
    "vocab_size": 8193,          # 8192 pieces + blank
    "blank": 8192,
    "durations": [0, 1, 2, 3, 4],
    "subsampling_factor": 8,
}
MAX_SYMBOLS_PER_FRAME = 10


class ConversionError(RuntimeError):
    pass


def log(message: str) -> None:
    print(f"[parakeet-export] {message}", flush=True)


def peak_rss_mb() -> float:
    return resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024.0


def model_facts(model, processor) -> dict:
    cfg = model.config
    enc = cfg.encoder_config
    facts = {
        "feat_dim": int(processor.feature_extractor.feature_size),
        "encoder_hidden": int(enc.hidden_size),
        "pred_hidden": int(cfg.decoder_hidden_size),
        "pred_rnn_layers": int(cfg.num_decoder_layers),
        "vocab_size": int(cfg.vocab_size),
        "blank": int(cfg.blank_token_id),
        "durations": [int(d) for d in cfg.durations],
        "subsampling_factor": int(enc.subsampling_factor),
    }
    if int(enc.num_mel_bins) != facts["feat_dim"]:
        raise ConversionError(f"encoder takes {enc.num_mel_bins} mel bins, the feature extractor makes {facts['feat_dim']}")
    wrong = {k: (facts[k], v) for k, v in EXPECTED.items() if facts[k] != v}
    if wrong:
        raise ConversionError(f"the model differs from what the product expects (got, expected): {wrong}")
    fe = processor.feature_extractor
    front = {"sampling_rate": 16000, "hop_length": 160, "n_fft": 512, "win_length": 400, "preemphasis": 0.97}
    wrong = {k: (getattr(fe, k), v) for k, v in front.items() if abs(float(getattr(fe, k)) - v) > 1e-9}
    if wrong:
        raise ConversionError(f"the feature extractor differs from the product's front end: {wrong}")
    return facts


def metadata(facts: dict) -> dict[str, str]:
    return {
        # Published exports count the pieces without the blank, and runtimes
        # that read this key check the blank against it.
        "vocab_size": str(facts["vocab_size"] - 1),
        "pred_rnn_layers": str(facts["pred_rnn_layers"]),
        "pred_hidden": str(facts["pred_hidden"]),
        "feat_dim": str(facts["feat_dim"]),
        "subsampling_factor": str(facts["subsampling_factor"]),
        "normalize_type": "per_feature",
        "url": MODEL_URL,
        "model_type": "EncDecRNNTBPEModel",
        "model_author": "NVIDIA",
        "comment": f"{MODEL_ID}@{MODEL_REVISION}, CC-BY-4.0; converted for Orvanta",
    }


def transformers_transcripts(model, processor, clips, blank: int) -> list[dict]:
    import torch

    results = []
    for clip in clips:
        audio = reference.load_audio(clip.path)
        inputs = processor(audio, sampling_rate=16000, return_tensors="pt")
        with torch.inference_mode():
            out = model.generate(**inputs)
        sequence = out.sequences[0].tolist()
        ids = [t for t in sequence[1:] if t != blank]
        text = processor.batch_decode(out.sequences, skip_special_tokens=True)[0].strip()
        results.append({"ids": ids, "text": text, "start": sequence[0]})
    return results


def main(argv=None) -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--output", type=Path, default=None, help="output root (default: $XDG_CACHE_HOME/tessivar/real-models/parakeet-tdt-0.6b-v3)")
    parser.add_argument("--threads", type=int, default=int(os.environ.get("PARAKEET_EXPORT_THREADS", "6")),
                        help="CPU threads for torch and the encoder check (default 6)")
    parser.add_argument("--speech", type=Path, default=reference.SPEECH_ROOT,
                        help="folder of recorded test speech (Debian's pocketsphinx-testdata)")
    args = parser.parse_args(argv)

    root = (args.output or layout.default_root()).resolve()
    export_dir = root / "export"
    export_dir.mkdir(parents=True, exist_ok=True)
    (root / "COMPLETE").unlink(missing_ok=True)
    for leftover in export_dir.glob(".*"):  # temporary files of an interrupted run
        shutil.rmtree(leftover) if leftover.is_dir() else leftover.unlink()
    threads = max(1, args.threads)
    os.environ.setdefault("OMP_NUM_THREADS", str(threads))
    timings: dict[str, float] = {}
    started = time.monotonic()

    clips = reference.find_clips(args.speech)
    if not any(c.group == "librivox" for c in clips):
        raise ConversionError(f"no LibriVox clips under {args.speech}: install Debian's pocketsphinx-testdata")

    # ---- weights
    t = time.monotonic()
    from huggingface_hub import snapshot_download

    snapshot = Path(snapshot_download(MODEL_ID, revision=MODEL_REVISION))
    timings["download_s"] = time.monotonic() - t
    log(f"weights ready in {timings['download_s']:.1f} s: {snapshot}")

    tokenizer_json = json.loads((snapshot / "tokenizer.json").read_text(encoding="utf-8"))
    tokens = layout.tokens_text(tokenizer_json)
    digest = hashlib.sha256(tokens.encode("utf-8")).hexdigest()
    if digest != TOKENS_SHA256:
        raise ConversionError(f"tokens.txt would have SHA-256 {digest}, expected {TOKENS_SHA256}: "
                              "the tokenizer differs from the pinned revision")
    atomic.write_text(export_dir / "tokens.txt", tokens)
    pieces = layout.parse_tokens(tokens)

    # ---- model, transformers' own transcripts
    import torch
    from transformers import AutoProcessor, ParakeetForTDT

    from parakeet_export import graphs

    graphs.torch_threads(threads)
    t = time.monotonic()
    processor = AutoProcessor.from_pretrained(MODEL_ID, revision=MODEL_REVISION)
    model = ParakeetForTDT.from_pretrained(MODEL_ID, revision=MODEL_REVISION).eval()
    facts = model_facts(model, processor)
    blank = facts["blank"]
    start_token = model.generation_config.decoder_start_token_id
    if start_token is None:
        start_token = blank
    eos = model.generation_config.eos_token_id
    timings["load_s"] = time.monotonic() - t

    t = time.monotonic()
    hf = transformers_transcripts(model, processor, clips, blank)
    timings["transformers_transcripts_s"] = time.monotonic() - t
    log(f"transformers transcribed {len(clips)} clips in {timings['transformers_transcripts_s']:.1f} s")
    if any(r["start"] != start_token for r in hf):
        raise ConversionError("transformers started decoding on a token other than its decoder_start_token_id")

    # ---- float32 graphs
    t = time.monotonic()
    model.set_attn_implementation("eager")  # plain ops trace better than the fused attention kernel
    model.encoder.config._attn_implementation = "eager"
    patched = graphs.pointwise_as_matmul(model)
    props = metadata(facts)
    graphs.export_encoder(model, export_dir / "encoder.onnx", layout.ENCODER_DATA)
    graphs.export_decoder(model, export_dir / "decoder.onnx")
    graphs.export_joiner(model, export_dir / "joiner.onnx")
    for kind in ("encoder", "decoder", "joiner"):
        graphs.set_metadata(export_dir / f"{kind}.onnx", props)
        graphs.check_signature(export_dir / f"{kind}.onnx", kind)
    timings["export_s"] = time.monotonic() - t
    log(f"float32 graphs exported in {timings['export_s']:.1f} s ({patched} convolution blocks as MatMul)")
    del model, processor
    gc.collect()

    # ---- int8 graphs
    t = time.monotonic()
    for kind in ("encoder", "decoder", "joiner"):
        graphs.quantize(export_dir / f"{kind}.onnx", export_dir / f"{kind}.int8.onnx", kind)
        graphs.set_metadata(export_dir / f"{kind}.int8.onnx", props)
        graphs.check_signature(export_dir / f"{kind}.int8.onnx", kind)
        counts = graphs.op_counts(export_dir / f"{kind}.int8.onnx")
        if counts.get("ConvInteger", 0):
            raise ConversionError(f"{kind}.int8.onnx has quantised convolutions")
    timings["quantize_s"] = time.monotonic() - t
    log(f"int8 graphs written in {timings['quantize_s']:.1f} s")

    # ---- repository folders
    t = time.monotonic()
    repos = {variant: layout.build_repository(export_dir, root, variant) for variant in ("int8", "float32")}
    timings["layout_s"] = time.monotonic() - t

    # ---- self-check: the repository folders as the product finds them, through ONNX Runtime
    from parakeet_export import frontend
    from parakeet_export.tdt import OnnxRecognizer

    t = time.monotonic()
    features = [frontend.features(reference.load_audio(clip.path)) for clip in clips]
    results = {}
    for variant in ("float32", "int8"):
        recognizer = OnnxRecognizer(layout.graph_paths(repos[variant]), threads, blank, start_token)
        results[variant] = [recognizer.decode(recognizer.encode(f), MAX_SYMBOLS_PER_FRAME) for f in features]
        del recognizer
        gc.collect()
    timings["self_check_s"] = time.monotonic() - t

    # ---- reference.json
    report = build_report(clips, hf, results, pieces, start_token, eos, blank, export_dir)
    timings["total_s"] = time.monotonic() - started
    report["timings_s"] = {k: round(v, 1) for k, v in timings.items()}
    report["peak_rss_mb"] = round(peak_rss_mb())
    atomic.write_text(root / "reference.json", json.dumps(report, ensure_ascii=False, indent=2) + "\n")

    failures = report["checks"]["failures"]
    if failures:
        for f in failures:
            log(f"CHECK FAILED: {f}")
        raise ConversionError("the exported graphs failed the self-check; see reference.json")

    atomic.write_text(root / "COMPLETE", json.dumps(
        {"format_version": FORMAT_VERSION, "model": MODEL_ID, "revision": MODEL_REVISION}) + "\n")
    summary = report["summary"]
    log(f"done in {timings['total_s']:.0f} s, peak memory {report['peak_rss_mb']} MB; "
        f"WER transformers {summary['wer_transformers']}%, float32 {summary['wer_float32']}%, "
        f"int8 {summary['wer_int8']}%; float32 ids equal on {summary['float32_ids_equal']}")
    print(root)
    return 0


def build_report(clips, hf, results, pieces, start_token, eos, blank, export_dir: Path) -> dict:
    rows = []
    totals = {"words": 0, "transformers": 0, "float32": 0, "int8": 0}
    equal = 0
    failures = []
    for i, clip in enumerate(clips):
        f32, i8 = results["float32"][i], results["int8"][i]
        row = {
            "path": str(clip.path),
            "group": clip.group,
            "sha256": layout.sha256_file(clip.path),
            "text": clip.text,
            "transformers": {"ids": hf[i]["ids"], "text": hf[i]["text"]},
            "float32": {"ids": f32.tokens, "text": reference.ids_to_text(f32.tokens, pieces)},
            "int8": {"ids": i8.tokens, "text": reference.ids_to_text(i8.tokens, pieces)},
            "float32_ids_equal_transformers": f32.tokens == hf[i]["ids"],
            "int8_ids_equal_float32": i8.tokens == f32.tokens,
        }
        if f32.forced_advances or i8.forced_advances:
            row["forced_advances"] = {"float32": f32.forced_advances, "int8": i8.forced_advances}
        if row["float32_ids_equal_transformers"]:
            equal += 1
        else:
            row["difference"] = first_difference(hf[i]["ids"], f32.tokens, pieces)
        if hf[i]["ids"] and (not f32.tokens or not i8.tokens):
            failures.append(f"{clip.path.name}: empty transcript from the exported graphs")
        if clip.text:
            ref = reference.normalise(clip.text)
            wer = {}
            for name, text in (("transformers", hf[i]["text"]), ("float32", row["float32"]["text"]),
                               ("int8", row["int8"]["text"])):
                errors = reference.word_errors(ref, reference.normalise(text))
                totals[name] += errors
                wer[name] = round(100.0 * errors / len(ref), 2)
            totals["words"] += len(ref)
            row["wer_percent"] = wer
        rows.append(row)

    def rate(name):
        return round(100.0 * totals[name] / totals["words"], 2) if totals["words"] else None

    summary = {
        "clips": len(clips),
        "clips_with_text": sum(1 for c in clips if c.text),
        "reference_words": totals["words"],
        "float32_ids_equal": f"{equal}/{len(clips)}",
        "int8_ids_equal_float32": f"{sum(r['int8_ids_equal_float32'] for r in rows)}/{len(clips)}",
        "wer_transformers": rate("transformers"),
        "wer_float32": rate("float32"),
        "wer_int8": rate("int8"),
    }
    if totals["words"]:
        if summary["wer_float32"] > summary["wer_transformers"] + 1.0:
            failures.append(f"float32 WER {summary['wer_float32']}% is more than a point above transformers' "
                            f"{summary['wer_transformers']}%")
        if summary["wer_int8"] > summary["wer_float32"] + 1.0:
            failures.append(f"int8 WER {summary['wer_int8']}% is more than a point above float32's "
                            f"{summary['wer_float32']}%")

    files = {}
    for path in sorted(export_dir.iterdir()):
        if path.is_file() and not path.name.startswith("."):
            files[path.name] = {"bytes": path.stat().st_size, "sha256": layout.sha256_file(path)}

    return {
        "format_version": FORMAT_VERSION,
        "model": MODEL_ID,
        "revision": MODEL_REVISION,
        "start_token": start_token,
        "start_rule": (f"hidden and cell start at zero; the prediction network first runs on token {start_token} "
                       f"(the blank, transformers' decoder_start_token_id; its embedding row is zero); "
                       "that output meets frame 0"),
        "decoding_rules": {
            "this_loop": ("token = argmax of the first K-5 scores (blank included), duration = argmax of the last 5; "
                          "a non-blank token is emitted and advances the prediction network, a blank does not; "
                          "the frame moves by the duration; a blank with duration 0 moves 1; after "
                          f"{MAX_SYMBOLS_PER_FRAME} tokens at one frame the frame is forced on by 1"),
            "differences_from_transformers": [
                (f"transformers ends the whole transcript when it emits eos_token_id {eos} ('<|endoftext|>'); "
                 "this loop treats that id like any other token"),
                ("transformers has no per-frame cap for TDT: a token with duration 0 keeps the frame, bounded only by "
                 "a total step budget of max_symbols_per_step x encoder frames; this loop forces the frame on after "
                 f"{MAX_SYMBOLS_PER_FRAME} tokens at one frame"),
                ("transformers' feature extractor yields floor(N/160)+1 frames and masks the last; this front end "
                 "gives the encoder only the floor(N/160) valid frames"),
            ],
            "same_as_transformers": [
                "start on the blank with zero states",
                "blank does not advance the prediction network (transformers reuses its cached output)",
                "blank with duration 0 advances one frame; a token's duration applies after it is emitted",
                "duration scores are never taken as tokens (transformers suppresses ids 8193..8197)",
            ],
        },
        "summary": summary,
        "checks": {"failures": failures},
        "clips": rows,
        "files": files,
    }


def first_difference(expected: list[int], got: list[int], pieces: dict[int, str]) -> dict:
    n = 0
    while n < min(len(expected), len(got)) and expected[n] == got[n]:
        n += 1
    return {
        "index": n,
        "transformers": [pieces.get(i, str(i)) for i in expected[n:n + 5]],
        "float32": [pieces.get(i, str(i)) for i in got[n:n + 5]],
    }


if __name__ == "__main__":
    try:
        sys.exit(main())
    except ConversionError as e:
        log(f"error: {e}")
        sys.exit(1)
