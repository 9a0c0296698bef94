"""Export a tiny random model of the same architecture and hold the graphs to the model itself."""

import tempfile
import unittest
from pathlib import Path

import numpy as np
import torch
from transformers import ParakeetForTDT, ParakeetTDTConfig

from parakeet_export import graphs, layout
from parakeet_export.tdt import OnnxRecognizer

VOCAB = 33          # 32 pieces + blank
BLANK = 32


def tiny_model() -> ParakeetForTDT:
    torch.manual_seed(0)
    config = ParakeetTDTConfig(
        vocab_size=VOCAB, blank_token_id=BLANK, decoder_hidden_size=16, num_decoder_layers=2,
        encoder_config=dict(hidden_size=32, num_hidden_layers=2, num_attention_heads=2, intermediate_size=64,
                            num_mel_bins=128, subsampling_conv_channels=8, attention_bias=False,
                            convolution_bias=False, scale_input=False),
    )
    model = ParakeetForTDT(config).eval()
    with torch.no_grad():   # batch-norm statistics that are not the identity
        for layer in model.encoder.layers:
            layer.conv.norm.running_mean.uniform_(-0.5, 0.5)
            layer.conv.norm.running_var.uniform_(0.5, 2.0)
        model.joint.head.bias[VOCAB:] *= 0  # durations stay in play
    model.generation_config.decoder_start_token_id = BLANK
    model.generation_config.eos_token_id = None
    model.generation_config.suppress_tokens = list(range(VOCAB, VOCAB + 5))  # as the published config
    model.generation_config.pad_token_id = 2
    return model


class TinyExportTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        torch.set_num_threads(2)
        cls.tmp = tempfile.TemporaryDirectory()
        cls.dir = Path(cls.tmp.name)
        cls.model = tiny_model()
        cls.reference = tiny_model()          # untouched copy: the graphs are held to this one
        cls.reference.set_attn_implementation("eager")
        cls.model.set_attn_implementation("eager")
        cls.model.encoder.config._attn_implementation = "eager"
        cls.replaced = graphs.pointwise_as_matmul(cls.model)
        graphs.export_encoder(cls.model, cls.dir / "encoder.onnx", layout.ENCODER_DATA)
        graphs.export_decoder(cls.model, cls.dir / "decoder.onnx")
        graphs.export_joiner(cls.model, cls.dir / "joiner.onnx")
        for kind in ("encoder", "decoder", "joiner"):
            graphs.quantize(cls.dir / f"{kind}.onnx", cls.dir / f"{kind}.int8.onnx", kind)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def session(self, name):
        import onnxruntime as ort

        return ort.InferenceSession(str(self.dir / name), providers=["CPUExecutionProvider"])

    def test_signatures(self):
        for kind in ("encoder", "decoder", "joiner"):
            graphs.check_signature(self.dir / f"{kind}.onnx", kind)
            graphs.check_signature(self.dir / f"{kind}.int8.onnx", kind)
        self.assertTrue((self.dir / layout.ENCODER_DATA).is_file())

    def test_pointwise_convolutions_became_matmul(self):
        self.assertEqual(self.replaced, 2)
        ops = graphs.op_counts(self.dir / "encoder.onnx")
        # subsampling: 3 strided + 2 pointwise 2-d convolutions; conformer: one depthwise per layer
        self.assertEqual(ops["Conv"], 5 + 2)

    def test_encoder_matches_the_model_for_any_batch_and_length(self):
        encoder = self.session("encoder.onnx")
        rng = np.random.default_rng(3)
        for lengths, frames in (([333], 333), ([500, 321, 77], 500), ([64], 64)):
            audio = rng.standard_normal((len(lengths), 128, frames)).astype(np.float32)
            out, out_len = encoder.run(None, {"audio_signal": audio, "length": np.array(lengths, np.int64)})
            for b, n in enumerate(lengths):
                with torch.no_grad():
                    ref = self.reference.encoder(input_features=torch.from_numpy(audio[b:b + 1, :, :n]).transpose(1, 2))
                ref = ref.last_hidden_state[0].T.numpy()
                self.assertEqual(int(out_len[b]), ref.shape[1])
                np.testing.assert_allclose(out[b, :, : ref.shape[1]], ref, atol=1e-4)

    def test_decoder_and_joiner_compose_to_the_model_joint(self):
        decoder, joiner = self.session("decoder.onnx"), self.session("joiner.onnx")
        h = np.zeros((2, 1, 16), np.float32)
        c = np.zeros((2, 1, 16), np.float32)
        enc = np.random.default_rng(4).standard_normal((1, 32, 1)).astype(np.float32)
        history = [BLANK, 5, 17]
        for i, token in enumerate(history):
            out, lengths, h, c = decoder.run(None, {"targets": np.array([[token]], np.int32),
                                                    "target_length": np.array([1], np.int32),
                                                    "states.1": h, "onnx::Slice_3": c})
            self.assertEqual(lengths.tolist(), [1])
            logits = joiner.run(None, {"encoder_outputs": enc, "decoder_outputs": out})[0]
            self.assertEqual(logits.shape, (1, 1, 1, VOCAB + 5))
            with torch.no_grad():
                dec = self.reference.decoder(torch.tensor([history[: i + 1]]))[:, -1:]
                proj = self.reference.encoder_projector(torch.from_numpy(enc).transpose(1, 2))
                ref = self.reference.joint(encoder_hidden_states=proj[:, :, None], decoder_hidden_states=dec[:, None])
            np.testing.assert_allclose(logits, ref.numpy(), atol=1e-5)

    def test_int8_quantises_matmul_weights_and_never_conv(self):
        ops = graphs.op_counts(self.dir / "encoder.int8.onnx")
        self.assertGreater(ops.get("MatMulInteger", 0), 0)
        self.assertNotIn("ConvInteger", ops)
        self.assertEqual(ops["Conv"], graphs.op_counts(self.dir / "encoder.onnx")["Conv"])
        self.assertIn("DynamicQuantizeLSTM", graphs.op_counts(self.dir / "decoder.int8.onnx"))

    def test_greedy_decoding_equals_transformers(self):
        from parakeet_export import frontend

        recognizer = OnnxRecognizer({k: self.dir / f"{k}.onnx" for k in ("encoder", "decoder", "joiner")},
                                    2, BLANK, BLANK)
        rng = np.random.default_rng(5)
        total = 0
        for seconds in (1.3, 2.0, 3.1):
            x = (0.1 * rng.standard_normal(int(16000 * seconds))).astype(np.float32)
            feats = frontend.features(x)
            ours = recognizer.decode(recognizer.encode(feats), max_symbols_per_frame=10_000)
            with torch.no_grad():
                seq = self.reference.generate(input_features=torch.from_numpy(feats).transpose(1, 2)).sequences[0]
            theirs = [t for t in seq.tolist()[1:] if t != BLANK]
            self.assertEqual(ours.tokens, theirs)
            total += len(theirs)
        self.assertGreater(total, 0, "a random model that emits nothing proves nothing")


if __name__ == "__main__":
    unittest.main()
