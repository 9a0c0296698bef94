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


def wide_graph() -> onnx.ModelProto:
    # energy = sum((x + zeros[1, 16384])^2): each of x's rows spreads over
    # 64 KB of working memory, so that 1024 rows need two 64 MB blocks.
    x = helper.make_tensor_value_info("x", TensorProto.FLOAT, ["rows", 1])
    energy = helper.make_tensor_value_info("energy", TensorProto.FLOAT, [])
    zeros = helper.make_tensor("zeros", TensorProto.FLOAT, [1, 16384], [0.0] * 16384)
    nodes = [
        helper.make_node("Add", ["x", "zeros"], ["spread"]),
        helper.make_node("Mul", ["spread", "spread"], ["squares"]),
        helper.make_node("ReduceSum", ["squares"], ["energy"], keepdims=0),
    ]
    graph = helper.make_graph(nodes, "wide", [x], [energy], initializer=[zeros])
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", 17)])
    model.ir_version = 8
    onnx.checker.check_model(model)
    return model


def main() -> None:
    output = Path(sys.argv[1])
    output.mkdir(parents=True, exist_ok=True)
    onnx.save(add_graph(), output / "add.onnx")
    onnx.save(wide_graph(), output / "wide.onnx")


if __name__ == "__main__":
    main()
