"""Joins exported recognizer files into one model whose scores are the mean of theirs.

  /usr/bin/python3 tools/recognizer/ensemble.py --members A.onnx B.onnx ... --out model.onnx
  /usr/bin/python3 tools/recognizer/ensemble.py --fold-scores A.npz B.npz ... --out fold.tsv

The second form is the same mean for one cross-validation fold: the members' scores of the
fold's left-out drawings (train.py --fold writes them) averaged, and each drawing's rank of its
true class written as train.py writes it for one network.

Members of one architecture are stacked into one network of N times the channels: the first
convolution's filters side by side, every later convolution grouped N ways (member k's channels
only ever meet member k's), the classifier reading all channels with 1/N of each member's weights.
That is the same arithmetic as running the members one by one, in as many layers as one member,
and a grouped convolution is what XNNPACK runs fastest. Stacks of different architectures keep
their own graphs under a name prefix, read the one shared input, and have their outputs added,
each weighted by its share of the members.

Independently trained members disagree where each alone is unsure, so their mean names the drawn
class more often than any one of them.
"""
import argparse
import os
import sys

import numpy as np
import onnx
from onnx import helper, numpy_helper

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import doodles  # noqa: E402

INPUT, OUTPUT = "input", "scores"


def _member(proto, prefix, scale):
    """The member's nodes and initializers renamed under `prefix` (all but the shared input),
    its final Gemm scaled by `scale`; returns (nodes, initializers, output name)."""
    graph = proto.graph
    if [i.name for i in graph.input if i.name not in {t.name for t in graph.initializer}] != [INPUT]:
        raise SystemExit(f"{prefix}: expected one input named {INPUT!r}")
    if [o.name for o in graph.output] != [OUTPUT]:
        raise SystemExit(f"{prefix}: expected one output named {OUTPUT!r}")

    def rename(name):
        return name if name in ("", INPUT) else prefix + name

    last = [n for n in graph.node if OUTPUT in n.output]
    if len(last) != 1 or last[0].op_type != "Gemm":
        raise SystemExit(f"{prefix}: the output must come from one Gemm (the classifier)")
    scaled = set(last[0].input[1:3])
    inits = []
    for t in graph.initializer:
        values = numpy_helper.to_array(t)
        if t.name in scaled:
            values = (values * scale).astype(values.dtype)
        inits.append(numpy_helper.from_array(values, rename(t.name)))
    nodes = []
    for n in graph.node:
        copy = onnx.NodeProto()
        copy.CopyFrom(n)
        copy.name = rename(n.name or f"{n.op_type}_{len(nodes)}")
        copy.input[:] = [rename(i) for i in n.input]
        copy.output[:] = [rename(o) for o in n.output]
        nodes.append(copy)
    return nodes, inits, rename(OUTPUT)


def _structure(proto):
    """What must agree for members to be stacked: operators, wiring and attributes, and the
    values of every constant that is not a Conv or Gemm weight."""
    graph = proto.graph
    weights = {i for n in graph.node if n.op_type in ("Conv", "Gemm") for i in n.input[1:]}
    consts = {t.name: numpy_helper.to_array(t).tobytes() for t in graph.initializer if t.name not in weights}
    shape = [(n.op_type, [consts.get(i, "weight" if i in weights else i) for i in n.input],
              [a.SerializeToString() for a in n.attribute if a.name != "group"] if n.op_type != "Constant"
              else [a.SerializeToString() for a in n.attribute]) for n in graph.node]
    return shape


# Channel-wise operators: on stacked channels they act on each member's share alone.
_CHANNELWISE = {"Relu", "MaxPool", "GlobalAveragePool", "Flatten"}


def _stack(members):
    """One graph computing the mean of same-architecture members (see the module note)."""
    first = members[0].graph
    k = len(members)
    arrays = [{t.name: numpy_helper.to_array(t) for t in m.graph.initializer} for m in members]
    inits = dict(arrays[0])
    stacked = set()  # values carrying k members' channels
    nodes = []
    for position, node in enumerate(first.node):
        copy = onnx.NodeProto()
        copy.CopyFrom(node)
        theirs = [m.graph.node[position] for m in members]
        data_in = node.input[0] if node.input else ""
        if node.op_type == "Conv":
            group = next((a for a in copy.attribute if a.name == "group"), None)
            if data_in in stacked:
                if group is None:
                    group = copy.attribute.add()
                    group.CopyFrom(helper.make_attribute("group", 1))
                group.i *= k
            w = [a[n.input[1]] for a, n in zip(arrays, theirs)]
            inits[node.input[1]] = np.concatenate(w, axis=0)
            if len(node.input) > 2:
                inits[node.input[2]] = np.concatenate([a[n.input[2]] for a, n in zip(arrays, theirs)])
            stacked.add(node.output[0])
        elif node.op_type == "Gemm":
            trans_b = next((a.i for a in node.attribute if a.name == "transB"), 0)
            if data_in not in stacked or node.output[0] != OUTPUT or trans_b != 1:
                raise SystemExit("only the classifier may be a Gemm (transB=1), reading the stacked features")
            inits[node.input[1]] = np.concatenate([a[n.input[1]] for a, n in zip(arrays, theirs)], axis=1) / k
            if len(node.input) > 2:
                inits[node.input[2]] = sum(a[n.input[2]] for a, n in zip(arrays, theirs)) / k
        elif data_in in stacked:
            if node.op_type not in _CHANNELWISE:
                raise SystemExit(f"cannot stack members through {node.op_type}")
            stacked.add(node.output[0])
        nodes.append(copy)
    return nodes, [numpy_helper.from_array(v, name) for name, v in inits.items()]


def _branches(members, weights):
    """One graph running each member under its own prefix and adding their outputs, member k's
    scaled by weights[k]."""
    nodes, inits, outputs = [], [], []
    for k, m in enumerate(members):
        n, i, o = _member(m, f"m{k}/", weights[k])
        nodes += n
        inits += i
        outputs.append(o)
    total = outputs[0]
    for k, o in enumerate(outputs[1:], 1):
        name = OUTPUT if k == len(outputs) - 1 else f"sum{k}"
        nodes.append(helper.make_node("Add", [total, o], [name], name=f"mean{k}"))
        total = name
    return nodes, inits


def _model(nodes, inits, first, count):
    graph = helper.make_graph(nodes, "doodle-ensemble", [first.graph.input[0]], [first.graph.output[0]], inits)
    proto = helper.make_model(graph, opset_imports=list(first.opset_import), producer_name="tramzo-ensemble")
    proto.ir_version = first.ir_version
    proto.doc_string = (f"Tramzo doodle recognizer, mean of {count} networks: "
                        "(1,32,32,1) ink values 0-255 in, one logit per class out")
    for p in first.metadata_props:
        proto.metadata_props.add().CopyFrom(p)
    return proto


def join(member_paths, out_path):
    """Writes the mean of the members to `out_path`: each group of members of one architecture
    stacked, the groups side by side, weighted by their sizes. Returns the group sizes."""
    members = [onnx.load(p) for p in member_paths]
    if len(members) < 2:
        raise SystemExit("an ensemble needs at least two members")
    classes = {m.graph.output[0].type.tensor_type.shape.dim[1].dim_value for m in members}
    if len(classes) != 1:
        raise SystemExit(f"the members give different numbers of classes: {sorted(classes)}")
    groups = []
    for m in members:
        same = next((g for g in groups if _structure(g[0]) == _structure(m)), None)
        if same is None:
            groups.append([m])
        else:
            same.append(m)
    parts = [g[0] if len(g) == 1 else _model(*_stack(g), g[0], len(g)) for g in groups]
    if len(parts) == 1:
        proto = parts[0]
    else:
        proto = _model(*_branches(parts, [len(g) / len(members) for g in groups]), members[0], len(members))
    onnx.checker.check_model(proto)
    onnx.save(proto, out_path)
    return [len(g) for g in groups]


def check_with_opencv(member_paths, joined_path, probes=16):
    """Largest difference between the joined file's scores and the mean of its members' on
    random ink pictures, all run by OpenCV's DNN module."""
    import cv2
    rng = np.random.default_rng(0)
    nets = [cv2.dnn.readNetFromONNX(p) for p in member_paths + [joined_path]]
    worst = 0.0
    for _ in range(probes):
        x = (rng.random((1, 32, 32, 1)) > 0.85).astype(np.float32) * 255
        outs = []
        for net in nets:
            net.setInput(x)
            outs.append(net.forward().reshape(-1))
        worst = max(worst, float(np.abs(np.mean(outs[:-1], axis=0) - outs[-1]).max()))
    return worst


def join_fold(score_paths, out_path):
    """fold.tsv of the members' mean from their fold-scores.npz files; returns the ranks."""
    if len(score_paths) < 2:
        raise SystemExit("an ensemble needs at least two members")
    folds = [np.load(p) for p in score_paths]
    for p, f in zip(score_paths[1:], folds[1:]):
        if not (np.array_equal(f["labels"], folds[0]["labels"]) and np.array_equal(f["drawings"], folds[0]["drawings"])):
            raise SystemExit(f"{p} scores other drawings than {score_paths[0]}")
    labels, drawings = folds[0]["labels"], folds[0]["drawings"]
    ranks = doodles.true_class_ranks(sum(f["scores"] for f in folds) / len(folds), labels)
    doodles.write_fold_ranks(out_path, labels, drawings, ranks)
    return ranks


def main(argv=None):
    ap = argparse.ArgumentParser(description="Join recognizer ONNX files, or their fold scores, into their mean.")
    what = ap.add_mutually_exclusive_group(required=True)
    what.add_argument("--members", nargs="+", help="ONNX files to join")
    what.add_argument("--fold-scores", nargs="+", help="fold-scores.npz files of the members' runs of one fold")
    ap.add_argument("--out", required=True)
    args = ap.parse_args(argv)
    if args.fold_scores:
        ranks = join_fold(args.fold_scores, args.out)
        print(f"wrote {args.out}: {len(ranks)} drawings, top-1 {(ranks == 0).mean():.4f}, top-3 {(ranks < 3).mean():.4f}")
        return
    groups = join(args.members, args.out)
    worst = check_with_opencv(args.members, args.out)
    if worst > 1e-3:
        raise SystemExit(f"{args.out} differs from its members' mean by {worst}")
    print(f"wrote {args.out}: mean of {len(args.members)} members in {len(groups)} stack(s) of "
          + "+".join(map(str, groups)) + f"; OpenCV finds it within {worst:.2e} of their mean")


if __name__ == "__main__":
    main()
