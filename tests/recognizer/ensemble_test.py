#!/usr/bin/env python3
"""Joined recognizer files give the mean of their members' scores, stacked or side by side."""
import os
import sys
import tempfile
import unittest

import numpy as np
import onnx
from onnx import helper, numpy_helper

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools", "recognizer"))
import ensemble  # noqa: E402

SIDE, CLASSES = 8, 5


def member(path, seed, convs, classes=CLASSES):
    """A network shaped like an exported recognizer: the input's transpose and scaling, then
    `convs` as (out channels, kernel, stride, group) each with a ReLU, a max-pool after the
    first, global average pooling and a Gemm classifier. Weights drawn from `seed`."""
    rng = np.random.default_rng(seed)
    nodes = [helper.make_node("Transpose", ["input"], ["t"], perm=[0, 3, 1, 2]),
             helper.make_node("Constant", [], ["k"], value=numpy_helper.from_array(np.float32(1 / 127.5))),
             helper.make_node("Mul", ["t", "k"], ["m"]),
             helper.make_node("Constant", [], ["one"], value=numpy_helper.from_array(np.float32(1))),
             helper.make_node("Sub", ["m", "one"], ["x0"])]
    inits, cin, x = [], 1, "x0"
    for i, (cout, k, stride, group) in enumerate(convs):
        inits += [numpy_helper.from_array(rng.normal(0, 0.5, (cout, cin // group, k, k)).astype(np.float32), f"w{i}"),
                  numpy_helper.from_array(rng.normal(0, 0.1, cout).astype(np.float32), f"b{i}")]
        nodes += [helper.make_node("Conv", [x, f"w{i}", f"b{i}"], [f"c{i}"], kernel_shape=[k, k], strides=[stride] * 2,
                                   pads=[k // 2] * 4, group=group),
                  helper.make_node("Relu", [f"c{i}"], [f"r{i}"])]
        x, cin = f"r{i}", cout
        if i == 0:
            nodes.append(helper.make_node("MaxPool", [x], ["p"], kernel_shape=[2, 2], strides=[2, 2]))
            x = "p"
    inits += [numpy_helper.from_array(rng.normal(0, 0.5, (classes, cin)).astype(np.float32), "hw"),
              numpy_helper.from_array(rng.normal(0, 0.1, classes).astype(np.float32), "hb")]
    nodes += [helper.make_node("GlobalAveragePool", [x], ["g"]), helper.make_node("Flatten", ["g"], ["f"], axis=1),
              helper.make_node("Gemm", ["f", "hw", "hb"], ["scores"], transB=1)]
    graph = helper.make_graph(nodes, "member", [helper.make_tensor_value_info("input", onnx.TensorProto.FLOAT,
                                                                              [1, SIDE, SIDE, 1])],
                              [helper.make_tensor_value_info("scores", onnx.TensorProto.FLOAT, [1, classes])], inits)
    onnx.save(helper.make_model(graph, opset_imports=[helper.make_opsetid("", 11)]), path)
    return path


def evaluate(path, image):
    """The model's scores for `image`, every operator computed directly in NCHW."""
    proto = onnx.load(path)
    values = {t.name: numpy_helper.to_array(t) for t in proto.graph.initializer}
    values["input"] = image
    for n in proto.graph.node:
        a = {x.name: helper.get_attribute_value(x) for x in n.attribute}
        i = [values[v] for v in n.input]
        op = n.op_type
        if op == "Constant":
            out = numpy_helper.to_array(a["value"])
        elif op == "Transpose":
            out = i[0].transpose(a["perm"])
        elif op in ("Mul", "Sub", "Add"):
            out = {"Mul": np.multiply, "Sub": np.subtract, "Add": np.add}[op](i[0], i[1])
        elif op == "Relu":
            out = np.maximum(i[0], 0)
        elif op == "MaxPool":
            c, h, w = i[0].shape[1:]
            out = i[0].reshape(1, c, h // 2, 2, w // 2, 2).max(axis=(3, 5))
        elif op == "GlobalAveragePool":
            out = i[0].mean(axis=(2, 3), keepdims=True)
        elif op == "Flatten":
            out = i[0].reshape(1, -1)
        elif op == "Gemm":
            out = i[0] @ i[1].T + i[2]
        elif op == "Conv":
            x, w, b = i
            group, k, s, p = a.get("group", 1), w.shape[2], a["strides"][0], a["pads"][0]
            x = np.pad(x, ((0, 0), (0, 0), (p, p), (p, p)))
            oh = (x.shape[2] - k) // s + 1
            out = np.zeros((1, w.shape[0], oh, oh), np.float64)
            gi, go = w.shape[1], w.shape[0] // group
            for o in range(w.shape[0]):
                g = o // go
                for y in range(oh):
                    for xx in range(oh):
                        patch = x[0, g * gi:(g + 1) * gi, y * s:y * s + k, xx * s:xx * s + k]
                        out[0, o, y, xx] = (patch * w[o]).sum() + b[o]
        else:
            raise AssertionError(f"no reference for {op}")
        values[n.output[0]] = out
    return values["scores"].reshape(-1)


class Ensemble(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.image = (np.random.default_rng(7).random((1, SIDE, SIDE, 1)) > 0.7).astype(np.float32) * 255

    def tearDown(self):
        self.dir.cleanup()

    def path(self, name):
        return os.path.join(self.dir.name, name)

    def check_mean(self, members, groups):
        out = self.path("joined.onnx")
        self.assertEqual(ensemble.join(members, out), groups)
        want = np.mean([evaluate(m, self.image) for m in members], axis=0)
        np.testing.assert_allclose(evaluate(out, self.image), want, rtol=1e-4, atol=1e-4)
        return onnx.load(out)

    def test_members_of_one_architecture_become_one_grouped_network(self):
        # A grouped convolution among the members' own layers must stay apart per member too.
        convs = [(4, 3, 1, 1), (6, 3, 2, 2), (8, 1, 1, 1)]
        members = [member(self.path(f"m{k}.onnx"), k, convs) for k in range(3)]
        joined = self.check_mean(members, [3])
        self.assertEqual(len(joined.graph.node), len(onnx.load(members[0]).graph.node))
        groups = [helper.get_attribute_value(a) for n in joined.graph.node if n.op_type == "Conv"
                  for a in n.attribute if a.name == "group"]
        self.assertEqual(groups, [1, 6, 3])

    def test_members_of_different_architectures_run_side_by_side(self):
        members = [member(self.path("a.onnx"), 1, [(4, 3, 1, 1), (6, 3, 2, 1)]),
                   member(self.path("b.onnx"), 2, [(3, 3, 1, 1), (6, 1, 1, 3)])]
        self.check_mean(members, [1, 1])

    def test_stacks_of_unequal_size_count_each_member_once(self):
        # Two of one architecture stacked beside one of another: the mean of three, not of two stacks.
        a, b = [(4, 3, 1, 1), (6, 3, 2, 1)], [(3, 3, 1, 1), (6, 1, 1, 3)]
        members = [member(self.path("a0.onnx"), 1, a), member(self.path("b0.onnx"), 2, b),
                   member(self.path("a1.onnx"), 3, a)]
        self.check_mean(members, [2, 1])

    def test_members_that_disagree_on_the_classes_are_refused(self):
        members = [member(self.path("a.onnx"), 1, [(4, 3, 1, 1)]),
                   member(self.path("b.onnx"), 2, [(4, 3, 1, 1)], classes=CLASSES + 1)]
        with self.assertRaises(SystemExit):
            ensemble.join(members, self.path("joined.onnx"))
        self.assertFalse(os.path.exists(self.path("joined.onnx")))

    def test_one_member_is_no_ensemble(self):
        with self.assertRaises(SystemExit):
            ensemble.join([member(self.path("a.onnx"), 1, [(4, 3, 1, 1)])], self.path("joined.onnx"))


class FoldOfAnEnsemble(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.dir.cleanup()

    def scores(self, name, drawings, rows):
        path = os.path.join(self.dir.name, name)
        ensemble.doodles.write_fold_scores(path, np.array([0, 1, 2], np.uint16), np.array(drawings, np.uint32),
                                           np.array(rows, np.float32))
        return path

    def test_each_drawing_is_ranked_by_the_members_mean(self):
        # Drawing 10 (class 0): each member alone puts it second, the mean first. Drawing 11 (class 1):
        # the mean ties classes 0 and 1, and a tie goes to the lower index. Drawing 12 (class 2): third.
        a = self.scores("a.npz", [10, 11, 12], [[4, 5, 0], [1, 3, 0], [3, 2, 1]])
        b = self.scores("b.npz", [10, 11, 12], [[4, 0, 5], [3, 1, 0], [1, 2, 0]])
        out = os.path.join(self.dir.name, "fold.tsv")
        ensemble.join_fold([a, b], out)
        with open(out) as f:
            self.assertEqual(f.read(), "0\t10\t0\n1\t11\t1\n2\t12\t2\n")

    def test_members_that_scored_other_drawings_are_refused(self):
        a = self.scores("a.npz", [10, 11, 12], [[1, 0, 0]] * 3)
        b = self.scores("b.npz", [10, 11, 13], [[1, 0, 0]] * 3)
        with self.assertRaises(SystemExit):
            ensemble.join_fold([a, b], os.path.join(self.dir.name, "fold.tsv"))


if __name__ == "__main__":
    unittest.main()
