"""Writes the small graphs that the inference layer's tests load."""
import sys
from pathlib import Path

import onnx
from onnx import TensorProto, helper


def add_graph() -> onnx.ModelProto:
    # sum = a + b, scaled = 2a, over float32 matrices of any size.
    a = helper.make_tensor_value_info("a", TensorProto.FLOAT, ["rows", "columns"])
    b = helper.make_tensor_value_info("b", TensorProto.FLOAT, ["rows", "columns"])
    total = helper.make_tensor_value_info("sum", TensorProto.FLOAT, ["rows", "columns"])
    scaled = helper.make_tensor_value_info("scaled", TensorProto.FLOAT, ["rows", "columns"])
    two = helper.make_tensor("two", TensorProto.FLOAT, [], [2.0])
    nodes = [
        helper.make_node("Add", ["a", "b"], ["sum"]),
        helper.make_node("Mul", ["a", "two"], ["scaled"]),
    ]
    graph = helper.make_graph(nodes, "add", [a, b], [total, scaled], initializer=[two])
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", 17)])
    model.ir_version = 8
    onnx.checker.check_model(model)
    return model


def main() -> None:
    output = Path(sys.argv[1])
    output.mkdir(parents=True, exist_ok=True)
    onnx.save(add_graph(), output / "add.onnx")


if __name__ == "__main__":
    main()
