"""Reading the doodle data: the tensor file written by `./tramzo doodle prep`, the stroke
ndjson files, and the fixed hold-out split.

Tensor file, little endian: magic "TZDOODL1"; u32 side; u32 class_count; u32 record_count;
class_count x {u16 length; UTF-8 name}; record_count x {u16 class; u32 drawing; u16 variant;
u8 values[side*side]} with the values row 0 = top, ink high.
"""
import json
import os
import struct

import numpy as np

MAGIC = b"TZDOODL1"


class TensorFileError(ValueError):
    pass


class DoodleSet:
    """Records of one tensor file: `images` (N, side, side) uint8, `labels`, `drawings`,
    `variants` (N,) and the file's `class_names` in class-index order."""

    def __init__(self, class_names, images, labels, drawings, variants):
        self.class_names = class_names
        self.images = images
        self.labels = labels
        self.drawings = drawings
        self.variants = variants

    def __len__(self):
        return len(self.labels)


def read_tensor_file(path):
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 20 or data[:8] != MAGIC:
        raise TensorFileError(f"{path}: not a doodle tensor file (bad magic)")
    side, class_count, record_count = struct.unpack_from("<III", data, 8)
    if side == 0 or side > 256:
        raise TensorFileError(f"{path}: implausible side {side}")
    pos = 20
    names = []
    for _ in range(class_count):
        if pos + 2 > len(data):
            raise TensorFileError(f"{path}: truncated class table")
        (n,) = struct.unpack_from("<H", data, pos)
        pos += 2
        if pos + n > len(data):
            raise TensorFileError(f"{path}: truncated class table")
        names.append(data[pos:pos + n].decode("utf-8"))
        pos += n
    rec_dtype = np.dtype([("cls", "<u2"), ("drawing", "<u4"), ("variant", "<u2"),
                          ("values", "u1", (side * side,))])
    need = record_count * rec_dtype.itemsize
    if len(data) - pos != need:
        raise TensorFileError(
            f"{path}: {record_count} records need {need} bytes, the file has {len(data) - pos}")
    recs = np.frombuffer(data, dtype=rec_dtype, count=record_count, offset=pos)
    labels = recs["cls"].astype(np.int64)
    if record_count and labels.max() >= class_count:
        raise TensorFileError(f"{path}: class index {labels.max()} out of range")
    images = recs["values"].reshape(record_count, side, side).copy()
    return DoodleSet(names, images, labels, recs["drawing"].astype(np.int64),
                     recs["variant"].astype(np.int64))


def write_tensor_file(path, class_names, images, labels, drawings, variants):
    images = np.asarray(images, dtype=np.uint8)
    n, side, _ = images.shape
    rec_dtype = np.dtype([("cls", "<u2"), ("drawing", "<u4"), ("variant", "<u2"),
                          ("values", "u1", (side * side,))])
    recs = np.zeros(n, dtype=rec_dtype)
    recs["cls"] = labels
    recs["drawing"] = drawings
    recs["variant"] = variants
    recs["values"] = images.reshape(n, side * side)
    with open(path, "wb") as f:
        f.write(MAGIC + struct.pack("<III", side, len(class_names), n))
        for name in class_names:
            b = name.encode("utf-8")
            f.write(struct.pack("<H", len(b)) + b)
        f.write(recs.tobytes())


def merge(sets, class_names):
    """Concatenates tensor files, renumbering each file's class indices into `class_names`
    order (files written from different folders may number the classes differently)."""
    index = {name: i for i, name in enumerate(class_names)}
    images, labels, drawings, variants = [], [], [], []
    for s in sets:
        try:
            remap = np.array([index[name] for name in s.class_names], dtype=np.int64)
        except KeyError as e:
            raise TensorFileError(f"class {e.args[0]!r} is not among the model's classes")
        images.append(s.images)
        labels.append(remap[s.labels])
        drawings.append(s.drawings)
        variants.append(s.variants)
    return DoodleSet(list(class_names), np.concatenate(images), np.concatenate(labels),
                     np.concatenate(drawings), np.concatenate(variants))


def fnv1a32(text):
    h = 0x811C9DC5
    for b in text.encode("utf-8"):
        h ^= b
        h = (h * 0x01000193) & 0xFFFFFFFF
    return h


def in_holdout(key_id):
    """The fixed hold-out split by drawing: FNV-1a 32 of the key_id text, modulo 10, is 0."""
    return fnv1a32(str(key_id)) % 10 == 0


def class_names_of(folder):
    """Class order of a stroke folder: *.ndjson names without the extension, by byte value."""
    names = [f[:-len(".ndjson")] for f in os.listdir(folder) if f.endswith(".ndjson")]
    return sorted(names, key=lambda s: s.encode("utf-8"))


def read_ndjson(path):
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line:
                yield json.loads(line)


def key_ids(folder, class_names):
    """key_id of every drawing, by class index and 0-based line of its class file (the drawing
    index of the tensor file)."""
    out = []
    for name in class_names:
        ids = []
        with open(os.path.join(folder, name + ".ndjson"), encoding="utf-8") as f:
            for line in f:
                line = line.strip()
                ids.append(str(json.loads(line)["key_id"]) if line else "")
        out.append(ids)
    return out


def in_validation(key_id):
    """A validation split carved from the training drawings for choosing settings, so the
    hold-out is only ever used for the final report: FNV-1a 32 modulo 10 equals 1."""
    return fnv1a32(str(key_id)) % 10 == 1


def fold_of(key_id, folds):
    """Cross-validation fold of a training drawing, from the key_id hash's digits above the one
    that picks the hold-out, so the folds split the training drawings evenly and by drawing."""
    return (fnv1a32(str(key_id)) // 10) % folds


def true_class_ranks(scores, labels):
    """0-based place of each record's true class among its scores (N, classes); ties go to the
    lower class index, as the game ranks its guesses."""
    scores = np.asarray(scores, dtype=np.float32)
    mine = scores[np.arange(len(labels)), labels][:, None]
    index = np.arange(scores.shape[1])[None, :]
    return ((scores > mine) | ((scores == mine) & (index < labels[:, None]))).sum(axis=1)


def write_fold_scores(path, labels, drawings, scores):
    """The scores of one fold's left-out drawings (an ensemble's folds average them)."""
    np.savez(path, labels=labels, drawings=drawings, scores=np.asarray(scores, dtype=np.float32))


def write_fold_ranks(path, labels, drawings, ranks):
    """fold.tsv: one line per drawing, "class<TAB>drawing<TAB>rank"."""
    with open(path, "w") as f:
        for c, d, r in zip(labels.tolist(), drawings.tolist(), ranks.tolist()):
            f.write(f"{c}\t{d}\t{r}\n")
