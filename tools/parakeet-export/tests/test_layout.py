import json
import os
import tempfile
import unittest
from pathlib import Path

from parakeet_export import atomic, layout


def tokenizer(vocab: dict) -> dict:
    return {"model": {"type": "BPE", "vocab": vocab}}


class TokensTest(unittest.TestCase):
    def test_lines_in_id_order_with_blank_last(self):
        text = layout.tokens_text(tokenizer({"▁the": 2, "<unk>": 0, "é": 1}))
        self.assertEqual(text, "<unk> 0\né 1\n▁the 2\n<blk> 3\n")
        self.assertEqual(layout.parse_tokens(text), {0: "<unk>", 1: "é", 2: "▁the", 3: "<blk>"})

    def test_refuses_what_cannot_round_trip(self):
        with self.assertRaises(ValueError):
            layout.tokens_text(tokenizer({"a": 0, "b": 2}))
        with self.assertRaises(ValueError):
            layout.tokens_text(tokenizer({"a b": 0}))

    def test_vocab_json_keys_every_id_including_blank(self):
        vocab = json.loads(layout.vocab_json("<unk> 0\n▁a 1\n<blk> 2\n"))
        self.assertEqual(vocab, {"0": "<unk>", "1": "▁a", "2": "<blk>"})


class RepositoryTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.root = Path(self.tmp.name)
        self.export = self.root / "export"
        self.export.mkdir()
        for name in ("encoder.onnx", "encoder.onnx.data", "decoder.onnx", "joiner.onnx",
                     "encoder.int8.onnx", "decoder.int8.onnx", "joiner.int8.onnx"):
            (self.export / name).write_bytes(name.encode())
        (self.export / "tokens.txt").write_text("<unk> 0\n▁a 1\n<blk> 2\n", encoding="utf-8")

    def tearDown(self):
        self.tmp.cleanup()

    def test_int8_folder(self):
        repo = layout.build_repository(self.export, self.root, "int8")
        self.assertEqual(repo, self.root / "int8" / "parakeet-tdt-0.6b-v3-coreml")
        files = sorted(str(p.relative_to(repo)) for p in repo.rglob("*") if p.is_file())
        self.assertEqual(files, [
            "Decoder.mlmodelc/coremldata.bin", "Decoder.mlmodelc/decoder.int8.onnx",
            "Encoder.mlmodelc/coremldata.bin", "Encoder.mlmodelc/encoder.int8.onnx",
            "JointDecision.mlmodelc/coremldata.bin", "JointDecision.mlmodelc/joiner.int8.onnx",
            "Preprocessor.mlmodelc/coremldata.bin", "parakeet_vocab.json",
        ])
        self.assertEqual(json.loads((repo / "Encoder.mlmodelc/coremldata.bin").read_text()),
                         {"format": "tessivar-model", "version": 1, "adapter": "parakeet-encoder",
                          "graph": "encoder.int8.onnx"})
        self.assertEqual(json.loads((repo / "Preprocessor.mlmodelc/coremldata.bin").read_text()),
                         {"format": "tessivar-model", "version": 1, "adapter": "parakeet-preprocessor"})
        # hard links, not copies
        self.assertTrue(os.path.samefile(repo / "Encoder.mlmodelc/encoder.int8.onnx",
                                         self.export / "encoder.int8.onnx"))
        self.assertEqual(layout.graph_paths(repo)["joiner"], (repo / "JointDecision.mlmodelc/joiner.int8.onnx").resolve())

    def test_float32_encoder_keeps_its_data_file_beside_it(self):
        repo = layout.build_repository(self.export, self.root, "float32")
        self.assertTrue(os.path.samefile(repo / "Encoder.mlmodelc/encoder.onnx.data", self.export / "encoder.onnx.data"))
        self.assertEqual(json.loads((repo / "Decoder.mlmodelc/coremldata.bin").read_text())["graph"], "decoder.onnx")

    def test_rebuilding_relinks_replaced_graphs(self):
        repo = layout.build_repository(self.export, self.root, "int8")
        atomic.write_bytes(self.export / "joiner.int8.onnx", b"new")
        layout.build_repository(self.export, self.root, "int8")
        self.assertEqual((repo / "JointDecision.mlmodelc/joiner.int8.onnx").read_bytes(), b"new")

    def test_a_manifest_cannot_point_outside_the_repository(self):
        repo = layout.build_repository(self.export, self.root, "int8")
        (repo / "Decoder.mlmodelc/coremldata.bin").write_text(json.dumps(
            {"format": "tessivar-model", "version": 1, "adapter": "parakeet-decoder",
             "graph": "../../../../export/decoder.onnx"}))
        with self.assertRaises(ValueError):
            layout.graph_paths(repo)


class AtomicTest(unittest.TestCase):
    def test_interrupted_write_leaves_nothing_under_the_final_name(self):
        with tempfile.TemporaryDirectory() as tmp:
            target = Path(tmp) / "graph.onnx"
            with self.assertRaises(KeyboardInterrupt):
                with atomic.atomic_path(target) as part:
                    part.write_bytes(b"half")
                    raise KeyboardInterrupt
            self.assertEqual(list(Path(tmp).iterdir()), [])

    def test_replaces_and_is_readable_by_others(self):
        with tempfile.TemporaryDirectory() as tmp:
            target = Path(tmp) / "tokens.txt"
            target.write_text("old")
            old = os.umask(0o022)
            try:
                atomic.write_text(target, "new")
            finally:
                os.umask(old)
            self.assertEqual(target.read_text(), "new")
            self.assertEqual(target.stat().st_mode & 0o777, 0o644)
            self.assertEqual([p.name for p in Path(tmp).iterdir()], ["tokens.txt"])


if __name__ == "__main__":
    unittest.main()
