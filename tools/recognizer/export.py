"""ONNX export of a trained DoodleNet in the form OpenCV's DNN module (4.6) loads."""
import io

import numpy as np
import onnx
import torch
from onnx import numpy_helper


def _inline_identity_initializers(graph):
    # The exporter shares equal constant tensors through Identity nodes; OpenCV's importer cannot
    # take an Identity whose input is an initializer, so each one becomes a copy of the tensor.
    inits = {t.name: t for t in graph.initializer}
    keep = []
    for node in graph.node:
        if node.op_type == "Identity" and node.input[0] in inits:
            copy = onnx.TensorProto()
            copy.CopyFrom(inits[node.input[0]])
            copy.name = node.output[0]
            graph.initializer.append(copy)
        else:
            keep.append(node)
    del graph.node[:]
    graph.node.extend(keep)


def export_onnx(model, path, class_names):
    model = model.eval()
    buf = io.BytesIO()
    with torch.no_grad():
        torch.onnx.export(model, torch.zeros(1, 32, 32, 1), buf, input_names=["input"],
                          output_names=["scores"], opset_version=11, do_constant_folding=True)
    proto = onnx.load_from_string(buf.getvalue())
    _inline_identity_initializers(proto.graph)
    proto.doc_string = "Tramzo doodle recognizer: (1,32,32,1) ink values 0-255 in, one logit per class out"
    meta = proto.metadata_props.add()
    meta.key = "classes"
    meta.value = str(len(class_names))
    onnx.checker.check_model(proto)
    onnx.save(proto, path)


def check_with_opencv(model, path, samples):
    """Loads the file with OpenCV's DNN module and compares it with PyTorch on `samples`
    (N, 32, 32, 1 float32 0-255). Returns the largest absolute difference of the logits."""
    import cv2
    net = cv2.dnn.readNetFromONNX(path)
    model = model.eval()
    worst = 0.0
    with torch.no_grad():
        for x in samples:
            x = x[None].astype(np.float32)
            net.setInput(x)
            got = net.forward().reshape(-1)
            want = model(torch.from_numpy(x)).numpy().reshape(-1)
            if got.shape != want.shape:
                raise RuntimeError(f"OpenCV output shape {got.shape} differs from {want.shape}")
            worst = max(worst, float(np.abs(got - want).max()))
    return worst


def main(argv=None):
    """Exports a checkpoint written by train.py (for a run that had to be cut short)."""
    import argparse
    import os
    import sys
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import doodles
    import model as models
    ap = argparse.ArgumentParser(description="Export a train.py checkpoint to ONNX.")
    ap.add_argument("--checkpoint", required=True)
    ap.add_argument("--probe", required=True, help="a tensor file to compare OpenCV with PyTorch on")
    ap.add_argument("--out", required=True)
    args = ap.parse_args(argv)
    ckpt = torch.load(args.checkpoint)
    net = models.build(ckpt["arch"], len(ckpt["classes"]))
    net.load_state_dict(ckpt["state"])
    export_onnx(net, args.out, ckpt["classes"])
    probe = doodles.read_tensor_file(args.probe).images[:64].astype(np.float32)[..., None]
    print(f"exported {args.out}; OpenCV matches PyTorch within {check_with_opencv(net, args.out, probe):.2e}")


if __name__ == "__main__":
    main()
