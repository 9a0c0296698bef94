"""The three ONNX graphs: wrappers around the loaded model, export, quantisation.

The signatures (names, order, dtypes, ranks) are what the product's adapters
bind to. The decoder's state names look odd; other runtimes that load these
graphs expect exactly them, so they stay.
"""

from __future__ import annotations

import os
import shutil
import tempfile
from dataclasses import dataclass
from pathlib import Path

import numpy as np
import onnx
import torch
from torch import nn

from .atomic import atomic_path, umask_mode

OPSET = 17


@dataclass(frozen=True)
class Port:
    name: str
    dtype: int          # onnx.TensorProto element type
    rank: int


F32 = onnx.TensorProto.FLOAT
I32 = onnx.TensorProto.INT32
I64 = onnx.TensorProto.INT64

SIGNATURES: dict[str, tuple[tuple[Port, ...], tuple[Port, ...]]] = {
    "encoder": (
        (Port("audio_signal", F32, 3), Port("length", I64, 1)),
        (Port("outputs", F32, 3), Port("encoded_lengths", I64, 1)),
    ),
    "decoder": (
        (Port("targets", I32, 2), Port("target_length", I32, 1),
         Port("states.1", F32, 3), Port("onnx::Slice_3", F32, 3)),
        (Port("outputs", F32, 3), Port("prednet_lengths", I32, 1),
         Port("states", F32, 3), Port("162", F32, 3)),
    ),
    "joiner": (
        (Port("encoder_outputs", F32, 3), Port("decoder_outputs", F32, 3)),
        (Port("outputs", F32, 4),),
    ),
}


# --------------------------------------------------------------------------- wrappers

class _PointwiseConvModule(nn.Module):
    """The conformer convolution block with its 1x1 convolutions as matrix products.

    Same arithmetic as the model's block, in time-major layout: the pointwise
    convolutions become MatMul nodes (which the int8 pass quantises) and only the
    depthwise convolution stays a Conv.
    """

    def __init__(self, block: nn.Module):
        super().__init__()
        self.pw1 = _linear_from_conv(block.pointwise_conv1)
        self.depthwise_conv = block.depthwise_conv
        self.norm = block.norm
        self.activation = block.activation
        self.pw2 = _linear_from_conv(block.pointwise_conv2)

    def forward(self, hidden_states, attention_mask=None):
        hidden_states = nn.functional.glu(self.pw1(hidden_states), dim=-1)      # [B, T, C]
        if attention_mask is not None:
            if attention_mask.dtype == torch.bool:
                all_masked = torch.all(~attention_mask, dim=2)                   # [B, 1, T]
            else:
                all_masked = torch.all(~(attention_mask == 0.0), dim=2)
            hidden_states = hidden_states.masked_fill(all_masked.transpose(1, 2), 0.0)
        hidden_states = hidden_states.transpose(1, 2)
        hidden_states = self.activation(self.norm(self.depthwise_conv(hidden_states)))
        return self.pw2(hidden_states.transpose(1, 2))


def _linear_from_conv(conv: nn.Conv1d) -> nn.Linear:
    assert conv.kernel_size == (1,) and conv.groups == 1, conv
    lin = nn.Linear(conv.in_channels, conv.out_channels, bias=conv.bias is not None)
    with torch.no_grad():
        lin.weight.copy_(conv.weight[:, :, 0])
        if conv.bias is not None:
            lin.bias.copy_(conv.bias)
    return lin


def pointwise_as_matmul(model: nn.Module) -> int:
    """Replace every conformer convolution block of `model.encoder` in place; returns the count."""
    count = 0
    for layer in model.encoder.layers:
        if not isinstance(layer.conv, _PointwiseConvModule):
            layer.conv = _PointwiseConvModule(layer.conv)
            count += 1
    return count


class EncoderGraph(nn.Module):
    """audio_signal [B,128,T], length [B] -> outputs [B,1024,T'], encoded_lengths [B]."""

    def __init__(self, model):
        super().__init__()
        self.encoder = model.encoder

    def forward(self, audio_signal, length):
        features = audio_signal.transpose(1, 2)
        frames = torch.arange(features.shape[1], device=features.device)
        mask = frames[None, :] < length[:, None]
        hidden = self.encoder(input_features=features, attention_mask=mask).last_hidden_state
        encoded_lengths = self.encoder._get_subsampling_output_length(length).to(torch.int64)
        return hidden.transpose(1, 2), encoded_lengths


class DecoderGraph(nn.Module):
    """One prediction-network step. Returns the raw LSTM output; the joiner projects it."""

    def __init__(self, model):
        super().__init__()
        self.embedding = model.decoder.embedding
        self.lstm = model.decoder.lstm

    def forward(self, targets, target_length, hidden, cell):
        embedded = self.embedding(targets.to(torch.int64))                    # [1, 1, 640]
        output, (hidden, cell) = self.lstm(embedded, (hidden, cell))
        return output.transpose(1, 2), target_length + 0, hidden, cell


class JoinerGraph(nn.Module):
    """Both projections and the joint network: [1,1024,1], [1,640,1] -> [1,1,1,K]."""

    def __init__(self, model):
        super().__init__()
        self.encoder_projector = model.encoder_projector
        self.decoder_projector = model.decoder.decoder_projector
        self.joint = model.joint

    def forward(self, encoder_outputs, decoder_outputs):
        enc = self.encoder_projector(encoder_outputs.transpose(1, 2))          # [1, 1, 640]
        dec = self.decoder_projector(decoder_outputs.transpose(1, 2))          # [1, 1, 640]
        return self.joint(encoder_hidden_states=enc[:, :, None, :], decoder_hidden_states=dec[:, None, :, :])


# --------------------------------------------------------------------------- export

def _names(kind: str):
    inputs, outputs = SIGNATURES[kind]
    return [p.name for p in inputs], [p.name for p in outputs]


def _export(module: nn.Module, args: tuple, path: Path, kind: str, dynamic_axes=None) -> None:
    inputs, outputs = _names(kind)
    with torch.inference_mode():
        torch.onnx.export(
            module, args, str(path),
            input_names=inputs, output_names=outputs,
            dynamic_axes=dynamic_axes, opset_version=OPSET,
            do_constant_folding=True, dynamo=False,
        )


def export_encoder(model, destination: Path, data_name: str) -> None:
    """Write the encoder as `destination` plus one external-data file `data_name` beside it."""
    graph = EncoderGraph(model).eval()
    mels = model.config.encoder_config.num_mel_bins
    # Two rows of different lengths, so nothing specialises on batch 1 or a full mask.
    audio = torch.randn(2, mels, 240)
    length = torch.tensor([240, 173], dtype=torch.int64)
    axes = {"audio_signal": {0: "B", 2: "T"}, "length": {0: "B"},
            "outputs": {0: "B", 2: "T_out"}, "encoded_lengths": {0: "B"}}
    with tempfile.TemporaryDirectory(dir=destination.parent, prefix=".encoder-") as tmp:
        raw = Path(tmp) / "encoder.onnx"
        _export(graph, (audio, length), raw, "encoder", axes)
        proto = onnx.load(str(raw), load_external_data=True)
        save_with_external_data(proto, destination, data_name)


def save_with_external_data(proto: onnx.ModelProto, destination: Path, data_name: str) -> None:
    """Save graph + one data file, both under temporary names first, then renamed (data first)."""
    tmp_dir = Path(tempfile.mkdtemp(dir=destination.parent, prefix=".save-"))
    try:
        onnx.save_model(proto, str(tmp_dir / destination.name), save_as_external_data=True,
                        all_tensors_to_one_file=True, location=data_name, size_threshold=1024)
        for name in (data_name, destination.name):
            os.chmod(tmp_dir / name, umask_mode())
        os.replace(tmp_dir / data_name, destination.parent / data_name)
        os.replace(tmp_dir / destination.name, destination)
    finally:
        shutil.rmtree(tmp_dir, ignore_errors=True)


def export_decoder(model, destination: Path) -> None:
    graph = DecoderGraph(model).eval()
    layers, hidden = model.config.num_decoder_layers, model.config.decoder_hidden_size
    args = (torch.tensor([[7]], dtype=torch.int32), torch.tensor([1], dtype=torch.int32),
            torch.randn(layers, 1, hidden), torch.randn(layers, 1, hidden))
    _export_small(graph, args, destination, "decoder")


def export_joiner(model, destination: Path) -> None:
    graph = JoinerGraph(model).eval()
    args = (torch.randn(1, model.config.encoder_config.hidden_size, 1),
            torch.randn(1, model.config.decoder_hidden_size, 1))
    _export_small(graph, args, destination, "joiner")


def _export_small(graph, args, destination: Path, kind: str) -> None:
    with atomic_path(destination) as tmp:
        _export(graph, args, tmp, kind)


# --------------------------------------------------------------------------- metadata, checks

def set_metadata(path: Path, props: dict[str, str]) -> None:
    """Rewrite the graph's metadata_props in place (atomically). External data is left untouched."""
    proto = onnx.load(str(path), load_external_data=False)
    del proto.metadata_props[:]
    for key, value in props.items():
        entry = proto.metadata_props.add()
        entry.key, entry.value = key, str(value)
    # External tensors stay unloaded, so the saved graph refers to the same data file.
    with atomic_path(path) as tmp:
        onnx.save_model(proto, str(tmp))


def check_signature(path: Path, kind: str) -> None:
    """Fail unless the graph's inputs and outputs are exactly the expected names, types, ranks."""
    proto = onnx.load(str(path), load_external_data=False)
    expected_in, expected_out = SIGNATURES[kind]
    for label, values, expected in (("input", proto.graph.input, expected_in),
                                    ("output", proto.graph.output, expected_out)):
        got = [(v.name, v.type.tensor_type.elem_type, len(v.type.tensor_type.shape.dim)) for v in values]
        want = [(p.name, p.dtype, p.rank) for p in expected]
        if got != want:
            raise RuntimeError(f"{path.name}: {label}s are {got}, expected {want}")
    onnx.checker.check_model(str(path))


# The operators whose weights become int8, per graph. Conv stays float
# everywhere: quantised convolutions cost words. The prediction network runs
# once per emitted token on one thread; its LSTM in int8 is ten times faster.
QUANTISED_OPERATORS = {"encoder": ["MatMul"], "decoder": ["MatMul", "LSTM"], "joiner": ["MatMul"]}


def quantize(source: Path, destination: Path, kind: str) -> None:
    """int8 weights, per channel, reduced range, on the graph's quantised operators."""
    from onnxruntime.quantization import QuantType, quantize_dynamic

    with atomic_path(destination) as tmp:
        quantize_dynamic(
            model_input=str(source), model_output=str(tmp),
            op_types_to_quantize=QUANTISED_OPERATORS[kind], per_channel=True, reduce_range=True,
            weight_type=QuantType.QInt8, use_external_data_format=False,
        )


def op_counts(path: Path) -> dict[str, int]:
    proto = onnx.load(str(path), load_external_data=False)
    counts: dict[str, int] = {}
    for node in proto.graph.node:
        counts[node.op_type] = counts.get(node.op_type, 0) + 1
    return counts


def torch_threads(n: int) -> None:
    torch.set_num_threads(n)
    try:
        torch.set_num_interop_threads(max(1, min(n, 2)))
    except RuntimeError:
        pass  # already set once in this process


def as_numpy(t) -> np.ndarray:
    return t.detach().cpu().numpy()
