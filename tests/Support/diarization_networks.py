"""A stand-in PLDA projection with the signature the diarizer expects.

The projection averages neighbouring pairs of the 256 embedding values and
scales them: rho[j] = SCALE * (x[2j] + x[2j+1]) / 2, so tests can compute
every rho value themselves. Beside it go the speaker variances psi.

    diarization_networks.py OUTPUT_DIR

writes OUTPUT_DIR/plda/PldaRho.mlmodelc/ (manifest and graph),
OUTPUT_DIR/plda/plda-parameters.json and OUTPUT_DIR/COMPLETE.
"""

import base64
import json
import sys
from pathlib import Path

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

EMBEDDING = 256
RHO = 128
SCALE = 4.0
PSI = 2.0
OPSET = 17


def projection():
    weights = np.zeros((EMBEDDING, RHO), dtype=np.float32)
    for column in range(RHO):
        weights[2 * column, column] = SCALE / 2
        weights[2 * column + 1, column] = SCALE / 2
    return weights


def plda_graph():
    embeddings = helper.make_tensor_value_info("embeddings", TensorProto.FLOAT, ["N", EMBEDDING])
    rho = helper.make_tensor_value_info("rho", TensorProto.FLOAT, ["N", RHO])
    weights = numpy_helper.from_array(projection(), "weights")
    node = helper.make_node("MatMul", ["embeddings", "weights"], ["rho"])
    graph = helper.make_graph([node], "plda", [embeddings], [rho], initializer=[weights])
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", OPSET)])
    model.ir_version = 8
    onnx.checker.check_model(model)
    return model


def main(output):
    bundle = output / "plda" / "PldaRho.mlmodelc"
    bundle.mkdir(parents=True, exist_ok=True)
    onnx.save(plda_graph(), str(bundle / "model.onnx"))
    manifest = {"format": "tessivar-model", "version": 1, "adapter": "plain", "graph": "model.onnx"}
    (bundle / "coremldata.bin").write_text(json.dumps(manifest))
    psi = np.full(RHO, PSI, dtype="<f4").tobytes()
    parameters = {"tensors": {"psi": {"data_base64": base64.b64encode(psi).decode("ascii")}}}
    (output / "plda" / "plda-parameters.json").write_text(json.dumps(parameters))
    (output / "COMPLETE").write_text("")


if __name__ == "__main__":
    main(Path(sys.argv[1]))
