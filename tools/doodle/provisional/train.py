"""Fits the small provisional recognizer: a two-layer perceptron on the game's own network
input, exported to ONNX with the input (1, 32, 32, 1) of 0-255 values and one score per label.

Usage: train.py TRAIN.bin OUT.onnx
"""
import struct
import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper


def read_tensor_file(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"TZDOODL1":
        raise SystemExit(f"{path}: not a doodle tensor file")
    side, class_count, record_count = struct.unpack_from("<III", data, 8)
    offset = 20
    classes = []
    for _ in range(class_count):
        (length,) = struct.unpack_from("<H", data, offset)
        offset += 2
        classes.append(data[offset:offset + length].decode("utf-8"))
        offset += length
    record = 8 + side * side
    body = np.frombuffer(data, dtype=np.uint8, offset=offset, count=record_count * record).reshape(record_count, record)
    labels = body[:, 0].astype(np.int64) | (body[:, 1].astype(np.int64) << 8)
    values = body[:, 8:].astype(np.float32)
    return classes, values, labels


def train(values, labels, class_count, hidden=96, epochs=40, seed=1):
    rng = np.random.default_rng(seed)
    x = values / 255.0
    w1 = rng.normal(0, np.sqrt(2.0 / x.shape[1]), (x.shape[1], hidden)).astype(np.float32)
    b1 = np.zeros(hidden, np.float32)
    w2 = rng.normal(0, np.sqrt(1.0 / hidden), (hidden, class_count)).astype(np.float32)
    b2 = np.zeros(class_count, np.float32)
    rate, batch = 0.1, 64
    for epoch in range(epochs):
        order = rng.permutation(len(x))
        for start in range(0, len(x), batch):
            index = order[start:start + batch]
            xb, yb = x[index], labels[index]
            h = np.maximum(xb @ w1 + b1, 0)
            scores = h @ w2 + b2
            scores -= scores.max(axis=1, keepdims=True)
            p = np.exp(scores)
            p /= p.sum(axis=1, keepdims=True)
            p[np.arange(len(yb)), yb] -= 1
            p /= len(yb)
            gw2 = h.T @ p
            gh = (p @ w2.T) * (h > 0)
            gw1 = xb.T @ gh
            w2 -= rate * (gw2 + 1e-4 * w2)
            b2 -= rate * p.sum(axis=0)
            w1 -= rate * (gw1 + 1e-4 * w1)
            b1 -= rate * gh.sum(axis=0)
        if epoch == epochs * 3 // 4:
            rate /= 4
    h = np.maximum(x @ w1 + b1, 0)
    accuracy = float(((h @ w2 + b2).argmax(axis=1) == labels).mean())
    print(f"training accuracy {accuracy:.3f} on {len(x)} records")
    return w1, b1, w2, b2


def export(path, w1, b1, w2, b2):
    # Weights are stored (outputs, inputs) with transB, the layout OpenCV's importer reads.
    # The first layer takes the raw 0-255 values: fold the 1/255 scaling into its weights.
    initializers = [
        numpy_helper.from_array(np.ascontiguousarray((w1 / 255.0).T.astype(np.float32)), "w1"),
        numpy_helper.from_array(b1, "b1"),
        numpy_helper.from_array(np.ascontiguousarray(w2.T), "w2"),
        numpy_helper.from_array(b2, "b2"),
    ]
    nodes = [
        helper.make_node("Flatten", ["input"], ["flat"], axis=1),
        helper.make_node("Gemm", ["flat", "w1", "b1"], ["hidden_raw"], transB=1),
        helper.make_node("Relu", ["hidden_raw"], ["hidden"]),
        helper.make_node("Gemm", ["hidden", "w2", "b2"], ["scores"], transB=1),
    ]
    graph = helper.make_graph(
        nodes, "provisional_doodle",
        [helper.make_tensor_value_info("input", TensorProto.FLOAT, [1, 32, 32, 1])],
        [helper.make_tensor_value_info("scores", TensorProto.FLOAT, [1, w2.shape[1]])],
        initializers)
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", 11)], producer_name="tramzo-doodle")
    model.ir_version = 7
    onnx.checker.check_model(model)
    onnx.save(model, path)


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    classes, values, labels = read_tensor_file(sys.argv[1])
    export(sys.argv[2], *train(values, labels, len(classes)))
    print(f"wrote {sys.argv[2]} for {len(classes)} classes")


if __name__ == "__main__":
    main()
