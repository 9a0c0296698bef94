"""Stand-in Parakeet networks with exactly the published signatures.

The recognition stand-in truly listens: every word of a small vocabulary is
a tone at the centre of one mel band. The encoder averages each band over
eight mel frames; the joint network scores a word by its band's level and
emits it once: the prediction network's output is a one-hot of the last
token, which suppresses that word until another one is heard. Silence (or
noise) stays under the blank's score.

    networks.py OUTPUT_DIR

writes, for v3 (8198 scores, blank 8192) and v2 (1030 scores, blank 1024):
OUTPUT_DIR/{v3,v2}/parakeet-tdt-0.6b-{v3,v2}-coreml/ with the four bundles
and parakeet_vocab.json; OUTPUT_DIR/words.json (word, token id, tone
frequency); OUTPUT_DIR/tones-44k-stereo.wav with its text; and
OUTPUT_DIR/wrong-signature/ with a decoder whose targets are int64.
"""

import json
import math
import sys
import wave
from pathlib import Path

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

WORDS = ["alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel",
         "india", "juliet", "kilo", "lima"]
FIRST_BAND = 24
BAND_STEP = 7
BLANK_SCORE = 1.8
SUPPRESSION = 100.0
DECODER_WIDTH = 640
ENCODER_WIDTH = 1024
OPSET = 17


def hertz_to_mel(hertz):
    if hertz < 1000.0:
        return hertz * 3.0 / 200.0
    return 15.0 + math.log(hertz / 1000.0) / (math.log(6.4) / 27.0)


def mel_to_hertz(mel):
    if mel < 15.0:
        return mel * 200.0 / 3.0
    return 1000.0 * math.exp(math.log(6.4) / 27.0 * (mel - 15.0))


def band_centre(band):
    top = hertz_to_mel(8000.0)
    return mel_to_hertz(top * (band + 1) / 129)


def word_table():
    table = []
    for index, word in enumerate(WORDS):
        band = FIRST_BAND + BAND_STEP * index
        table.append({"word": word, "token": 10 + 3 * index, "band": band, "frequency": band_centre(band)})
    return table


def save(model, path):
    model.opset_import[0].version = OPSET
    model.ir_version = 8
    onnx.checker.check_model(model)
    path.parent.mkdir(parents=True, exist_ok=True)
    onnx.save(model, str(path))


def encoder_graph():
    signal = helper.make_tensor_value_info("audio_signal", TensorProto.FLOAT, ["B", 128, "T"])
    length = helper.make_tensor_value_info("length", TensorProto.INT64, ["B"])
    outputs = helper.make_tensor_value_info("outputs", TensorProto.FLOAT, ["B", ENCODER_WIDTH, "T2"])
    lengths = helper.make_tensor_value_info("encoded_lengths", TensorProto.INT64, ["B"])
    nodes = [
        helper.make_node("AveragePool", ["audio_signal"], ["pooled"], kernel_shape=[8], strides=[8], ceil_mode=1),
        helper.make_node("Pad", ["pooled", "pads"], ["outputs"]),
        helper.make_node("Add", ["length", "seven"], ["rounded"]),
        helper.make_node("Div", ["rounded", "eight"], ["encoded_lengths"]),
    ]
    initialisers = [
        numpy_helper.from_array(np.array([0, 0, 0, 0, ENCODER_WIDTH - 128, 0], np.int64), "pads"),
        numpy_helper.from_array(np.array([7], np.int64), "seven"),
        numpy_helper.from_array(np.array([8], np.int64), "eight"),
    ]
    graph = helper.make_graph(nodes, "encoder", [signal, length], [outputs, lengths], initialisers)
    return helper.make_model(graph)


def decoder_graph(target_type=TensorProto.INT32):
    inputs = [
        helper.make_tensor_value_info("targets", target_type, [1, 1]),
        helper.make_tensor_value_info("target_length", TensorProto.INT32, [1]),
        helper.make_tensor_value_info("states.1", TensorProto.FLOAT, [2, 1, DECODER_WIDTH]),
        helper.make_tensor_value_info("onnx::Slice_3", TensorProto.FLOAT, [2, 1, DECODER_WIDTH]),
    ]
    outputs = [
        helper.make_tensor_value_info("outputs", TensorProto.FLOAT, [1, DECODER_WIDTH, 1]),
        helper.make_tensor_value_info("prednet_lengths", TensorProto.INT32, [1]),
        helper.make_tensor_value_info("states", TensorProto.FLOAT, [2, 1, DECODER_WIDTH]),
        helper.make_tensor_value_info("162", TensorProto.FLOAT, [2, 1, DECODER_WIDTH]),
    ]
    # The output is a one-hot of the label (nothing for the blank); the state
    # counts the steps, so a test can see that no run reads a half-written state.
    nodes = [
        helper.make_node("Cast", ["targets"], ["label"], to=TensorProto.FLOAT),
        helper.make_node("Reshape", ["label", "scalar_shape"], ["label_scalar"]),
        helper.make_node("Equal", ["positions", "label_scalar"], ["hot"]),
        helper.make_node("Cast", ["hot"], ["hot_float"], to=TensorProto.FLOAT),
        helper.make_node("Reshape", ["hot_float", "output_shape"], ["outputs"]),
        helper.make_node("Identity", ["target_length"], ["prednet_lengths"]),
        helper.make_node("Add", ["states.1", "one"], ["states"]),
        helper.make_node("Mul", ["onnx::Slice_3", "two"], ["162"]),
    ]
    initialisers = [
        numpy_helper.from_array(np.arange(DECODER_WIDTH, dtype=np.float32), "positions"),
        numpy_helper.from_array(np.array([], np.int64), "scalar_shape"),
        numpy_helper.from_array(np.array([1, DECODER_WIDTH, 1], np.int64), "output_shape"),
        numpy_helper.from_array(np.array(1.0, np.float32), "one"),
        numpy_helper.from_array(np.array(2.0, np.float32), "two"),
    ]
    graph = helper.make_graph(nodes, "decoder", inputs, outputs, initialisers)
    return helper.make_model(graph)


def joiner_graph(scores, words):
    blank = scores - 6
    inputs = [
        helper.make_tensor_value_info("encoder_outputs", TensorProto.FLOAT, [1, ENCODER_WIDTH, 1]),
        helper.make_tensor_value_info("decoder_outputs", TensorProto.FLOAT, [1, DECODER_WIDTH, 1]),
    ]
    outputs = [helper.make_tensor_value_info("outputs", TensorProto.FLOAT, [1, 1, 1, scores])]
    base = np.full(scores, -SUPPRESSION, np.float32)
    base[blank] = BLANK_SCORE
    base[blank + 1:] = 0.0
    base[blank + 2] = 1.0  # every step lasts one frame
    nodes = [
        helper.make_node("Reshape", ["encoder_outputs", "flat"], ["frame"]),
        helper.make_node("Reshape", ["decoder_outputs", "flat"], ["previous"]),
        helper.make_node("Gather", ["frame", "bands"], ["levels"]),
        helper.make_node("Gather", ["previous", "tokens"], ["repeated"]),
        helper.make_node("Mul", ["repeated", "suppression"], ["penalty"]),
        helper.make_node("Sub", ["levels", "penalty"], ["word_scores"]),
        # Only the loudest word band may beat the blank: a neighbour's
        # leakage never passes for a word of its own.
        helper.make_node("ReduceMax", ["levels"], ["loudest"], keepdims=1),
        helper.make_node("Sub", ["loudest", "margin"], ["under_loudest"]),
        helper.make_node("Max", ["under_loudest", "threshold"], ["blank_score"]),
        helper.make_node("Concat", ["word_scores", "blank_score"], ["updates"], axis=0),
        helper.make_node("ScatterElements", ["base", "targets", "updates"], ["all_scores"]),
        helper.make_node("Reshape", ["all_scores", "score_shape"], ["outputs"]),
    ]
    initialisers = [
        numpy_helper.from_array(np.array([-1], np.int64), "flat"),
        numpy_helper.from_array(np.array([w["band"] for w in words], np.int64), "bands"),
        numpy_helper.from_array(np.array([w["token"] for w in words], np.int64), "tokens"),
        numpy_helper.from_array(np.array(SUPPRESSION, np.float32), "suppression"),
        numpy_helper.from_array(np.array([w["token"] for w in words] + [blank], np.int64), "targets"),
        numpy_helper.from_array(np.array([0.01], np.float32), "margin"),
        numpy_helper.from_array(np.array([BLANK_SCORE], np.float32), "threshold"),
        numpy_helper.from_array(base, "base"),
        numpy_helper.from_array(np.array([1, 1, 1, scores], np.int64), "score_shape"),
    ]
    graph = helper.make_graph(nodes, "joiner", inputs, outputs, initialisers)
    return helper.make_model(graph)


def manifest(adapter, graph=None):
    document = {"format": "tessivar-model", "version": 1, "adapter": adapter}
    if graph:
        document["graph"] = graph
    return json.dumps(document)


def write_bundle(folder, name, adapter, model=None, graph_name=None):
    bundle = folder / name
    bundle.mkdir(parents=True, exist_ok=True)
    if model is not None:
        save(model, bundle / graph_name)
    (bundle / "coremldata.bin").write_text(manifest(adapter, graph_name))


def write_vocabulary(folder, tokens, words):
    pieces = {str(i): f"<unused{i}>" for i in range(tokens)}
    for word in words:
        pieces[str(word["token"])] = "\u2581" + word["word"]
    (folder / "parakeet_vocab.json").write_text(json.dumps(pieces, ensure_ascii=False))


def write_repository(root, version, scores, words):
    folder = root / version / f"parakeet-tdt-0.6b-{version}-coreml"
    write_bundle(folder, "Preprocessor.mlmodelc", "parakeet-preprocessor")
    write_bundle(folder, "Encoder.mlmodelc", "parakeet-encoder", encoder_graph(), "encoder.onnx")
    write_bundle(folder, "Decoder.mlmodelc", "parakeet-decoder", decoder_graph(), "decoder.onnx")
    write_bundle(folder, "JointDecision.mlmodelc", "parakeet-joint", joiner_graph(scores, words), "joiner.onnx")
    write_vocabulary(folder, scores - 6, words)


# The synthesis stand-in: every input id becomes 100 ms of a tone at
# KOKORO_BASE_HZ + KOKORO_STEP_HZ x id, with an overtone at twice that
# frequency whose weight is tanh(style[0]) / 2, so that the audio tells the
# ids in order and differs from voice to voice. Four silent frames close it.
KOKORO_SEGMENT = 2400
KOKORO_BASE_HZ = 300.0
KOKORO_STEP_HZ = 25.0
KOKORO_TAIL = 2400
KOKORO_STYLE = 256


def kokoro_graph():
    ids = helper.make_tensor_value_info("input_ids", TensorProto.INT64, [1, "n"])
    style = helper.make_tensor_value_info("style", TensorProto.FLOAT, [1, KOKORO_STYLE])
    speed = helper.make_tensor_value_info("speed", TensorProto.FLOAT, [1])
    waveform = helper.make_tensor_value_info("waveform", TensorProto.FLOAT, [1, "samples"])
    times = (np.arange(KOKORO_SEGMENT, dtype=np.float32) / 24000.0).reshape(1, 1, KOKORO_SEGMENT)
    initialisers = [
        numpy_helper.from_array(times * np.float32(2 * math.pi), "angular_time"),
        numpy_helper.from_array(np.array(KOKORO_STEP_HZ, np.float32), "step_hz"),
        numpy_helper.from_array(np.array(KOKORO_BASE_HZ, np.float32), "base_hz"),
        numpy_helper.from_array(np.array(2.0, np.float32), "two"),
        numpy_helper.from_array(np.array(0.5, np.float32), "half"),
        numpy_helper.from_array(np.array([1, -1], np.int64), "flat_shape"),
        numpy_helper.from_array(np.array([0], np.int64), "zero"),
        numpy_helper.from_array(np.array([1], np.int64), "one"),
        numpy_helper.from_array(np.zeros((1, KOKORO_TAIL), np.float32), "tail"),
    ]
    nodes = [
        helper.make_node("Cast", ["input_ids"], ["ids_f"], to=TensorProto.FLOAT),
        helper.make_node("Unsqueeze", ["ids_f", "two_axis"], ["ids_3d"]),
        helper.make_node("Mul", ["ids_3d", "step_hz"], ["offset_hz"]),
        helper.make_node("Add", ["offset_hz", "base_hz"], ["hz"]),
        helper.make_node("Mul", ["hz", "angular_time"], ["phase"]),
        helper.make_node("Sin", ["phase"], ["fundamental"]),
        helper.make_node("Mul", ["phase", "two"], ["phase2"]),
        helper.make_node("Sin", ["phase2"], ["overtone"]),
        helper.make_node("Slice", ["style", "zero", "one", "one"], ["style0"]),
        helper.make_node("Tanh", ["style0"], ["style_tanh"]),
        helper.make_node("Mul", ["style_tanh", "half"], ["weight2d"]),
        helper.make_node("Unsqueeze", ["weight2d", "two_axis"], ["weight"]),
        helper.make_node("Mul", ["overtone", "weight"], ["weighted"]),
        helper.make_node("Add", ["fundamental", "weighted"], ["tones"]),
        helper.make_node("Mul", ["tones", "half"], ["quiet"]),
        helper.make_node("Reshape", ["quiet", "flat_shape"], ["spoken"]),
        helper.make_node("Mul", ["speed", "tail"], ["silence"]),
        helper.make_node("Concat", ["spoken", "silence"], ["waveform"], axis=1),
    ]
    initialisers.append(numpy_helper.from_array(np.array([2], np.int64), "two_axis"))
    graph = helper.make_graph(nodes, "kokoro", [ids, style, speed], [waveform], initialisers)
    return helper.make_model(graph)


def write_kokoro(root):
    folder = root / "kokoro"
    long_bundle = folder / "kokoro_21_15s.mlmodelc"
    save(kokoro_graph(), long_bundle / "model.onnx")
    (long_bundle / "coremldata.bin").write_text(json.dumps(
        {"format": "tessivar-model", "version": 1, "adapter": "kokoro", "graph": "model.onnx",
         "max_input_ids": 242}))
    short_bundle = folder / "kokoro_21_5s.mlmodelc"
    short_bundle.mkdir(parents=True, exist_ok=True)
    (short_bundle / "coremldata.bin").write_text(json.dumps(
        {"format": "tessivar-model", "version": 1, "adapter": "kokoro",
         "graph": "../kokoro_21_15s.mlmodelc/model.onnx", "max_input_ids": 124}))
    (folder / "tones.json").write_text(json.dumps(
        {"segment": KOKORO_SEGMENT, "base_hz": KOKORO_BASE_HZ, "step_hz": KOKORO_STEP_HZ, "tail": KOKORO_TAIL}))


def tone_sentence(words, rate, sentence, channels):
    """The sentence as tones of 0.3 s with 0.2 s pauses, a little noise under all."""
    generator = np.random.default_rng(7)
    pieces = [np.zeros(int(0.5 * rate))]
    by_word = {w["word"]: w for w in words}
    for word in sentence:
        count = int(0.3 * rate)
        t = np.arange(count) / rate
        ramp = np.minimum(1.0, np.minimum(np.arange(count), count - 1 - np.arange(count)) / (0.01 * rate))
        pieces.append(0.3 * ramp * np.sin(2 * math.pi * by_word[word]["frequency"] * t))
        pieces.append(np.zeros(int(0.2 * rate)))
    pieces.append(np.zeros(int(0.5 * rate)))
    mono = np.concatenate(pieces)
    mono = mono + 0.003 * generator.standard_normal(mono.size)
    frames = np.stack([mono] * channels, axis=1)
    return (np.clip(frames, -1, 1) * 32767).astype(np.int16)


def write_wave(path, samples, rate):
    with wave.open(str(path), "wb") as file:
        file.setnchannels(samples.shape[1])
        file.setsampwidth(2)
        file.setframerate(rate)
        file.writeframes(samples.tobytes())


def main():
    root = Path(sys.argv[1])
    words = word_table()
    write_repository(root, "v3", 8198, words)
    write_repository(root, "v2", 1030, words)
    (root / "words.json").write_text(json.dumps(words, indent=1))
    sentence = ["delta", "echo", "alpha", "kilo", "bravo", "lima", "golf"]
    write_wave(root / "tones-44k-stereo.wav", tone_sentence(words, 44100, sentence, 2), 44100)
    (root / "tones-44k-stereo.txt").write_text(" ".join(sentence))
    wrong = root / "wrong-signature" / "parakeet-tdt-0.6b-v3-coreml"
    write_bundle(wrong, "Decoder.mlmodelc", "parakeet-decoder", decoder_graph(TensorProto.INT64), "decoder.onnx")
    write_kokoro(root)
    (root / "COMPLETE").write_text("stand-in networks\n")


if __name__ == "__main__":
    main()
