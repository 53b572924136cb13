"""Extra training records from the 28x28 Quick Draw bitmaps (quickdrawjs_100).

  /usr/bin/python3 tools/recognizer/bitmaps.py --bitmaps DIR --strokes A.tzd [B.tzd ...] \
      --out FILE [--copies K] [--seed N]

The bitmaps are Google's own low-resolution renderings and carry no key_id, and some of them show
the very drawings of the stroke set - hold-out drawings among them. So each bitmap is compared
with every unaugmented stroke drawing of its class given in --strokes (pass the training and the
hold-out tensor files): one that looks like any of them (correlation of the lightly blurred
pictures at or above --same) is left out, which keeps the hold-out unseen. The rest go through the
recognition input's own steps (crop to the ink, longer side to 28, level stretch, centre in 32)
and, for K > 0, K copies with a random rotation, shear and aspect change of the 28x28 picture.
"""
import argparse
import gzip
import json
import os
import sys

import cv2
import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import doodles  # noqa: E402


def to_input(ink):
    """28x28 ink (1 = ink, 0 = paper) as the game's 32x32 input, or None when empty."""
    r = 1.0 - ink.astype(np.float32)
    ys, xs = np.nonzero(r < 1.0)
    if len(xs) == 0:
        return None
    crop = r[ys.min():ys.max() + 1, xs.min():xs.max() + 1]
    h, w = crop.shape
    if w > h:
        tw, th = 28, max(1, int(28 / w * h))
    else:
        th, tw = 28, max(1, int(28 / h * w))
    shrink = cv2.INTER_AREA if w > tw else cv2.INTER_LINEAR
    crop = cv2.resize(crop, (tw, th), interpolation=shrink)
    v = np.clip((crop - 0.75) * 4, 0, 1)
    sq = np.ones((32, 32), np.float32)
    x0, y0 = (32 - tw) // 2, (32 - th) // 2
    sq[32 - y0 - th:32 - y0, x0:x0 + tw] = v  # lower-left placement, rows counted from the top
    return (255 - np.trunc(sq * 255)).astype(np.uint8)


def distort(ink, rng):
    """A rotated, sheared and stretched copy of a 28x28 ink picture, at four times the size."""
    angle = np.deg2rad(rng.uniform(-12, 12))
    shear = rng.uniform(-0.15, 0.15)
    aspect = np.exp(rng.uniform(-0.15, 0.15))
    rot = np.array([[np.cos(angle), -np.sin(angle)], [np.sin(angle), np.cos(angle)]])
    a = 4.0 * (rot @ np.array([[1.0, shear], [0.0, 1.0]]) @ np.diag([aspect, 1.0 / aspect]))
    # Centre of the 28x28 source onto the centre of a 168x168 picture (room for the rotation).
    m = np.hstack([a, (np.array([84.0, 84.0]) - a @ np.array([14.0, 14.0]))[:, None]])
    return cv2.warpAffine(ink.astype(np.float32), m, (168, 168), flags=cv2.INTER_LINEAR,
                          borderValue=0)


def _features(images):
    x = np.stack([cv2.GaussianBlur(i.astype(np.float32), (5, 5), 1.2) for i in images])
    x = x.reshape(len(x), -1)
    x -= x.mean(axis=1, keepdims=True)
    x /= np.linalg.norm(x, axis=1, keepdims=True) + 1e-6
    return x


def read_bitmaps(folder, name):
    with gzip.open(os.path.join(folder, name + ".ndjson.gz"), "rt") as f:
        for line in f:
            line = line.strip()
            if line:
                yield np.array(json.loads(line), dtype=np.float32).reshape(28, 28)


def main(argv=None):
    ap = argparse.ArgumentParser(description="Tensor records from the 28x28 bitmaps, stroke look-alikes left out.")
    ap.add_argument("--bitmaps", required=True)
    ap.add_argument("--strokes", nargs="+", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--copies", type=int, default=4)
    ap.add_argument("--same", type=float, default=0.80)
    ap.add_argument("--seed", type=int, default=20261222)
    args = ap.parse_args(argv)
    strokes = [doodles.read_tensor_file(p) for p in args.strokes]
    names = strokes[0].class_names
    ref = doodles.merge(strokes, names)
    plain = ref.variants == 0
    ref_feat, ref_labels = _features(ref.images[plain]), ref.labels[plain]
    images, labels, drawings, variants = [], [], [], []
    dropped = 0
    for ci, name in enumerate(names):
        inks = list(read_bitmaps(args.bitmaps, name))
        inputs = [to_input(i) for i in inks]
        keep = [k for k, t in enumerate(inputs) if t is not None]
        feats = _features([inputs[k] for k in keep])
        mine = ref_feat[ref_labels == ci]
        worst = (feats @ mine.T).max(axis=1) if len(mine) else np.zeros(len(keep))
        for k, corr in zip(keep, worst):
            if corr >= args.same:
                dropped += 1
                continue
            rng = np.random.default_rng([args.seed, ci, k])
            for v in range(args.copies + 1):
                t = inputs[k] if v == 0 else to_input(distort(inks[k], rng))
                if t is None:
                    continue
                images.append(t)
                labels.append(ci)
                drawings.append(k)
                variants.append(v)
    doodles.write_tensor_file(args.out, names, np.array(images), labels, drawings, variants)
    kept = len({(c, d) for c, d in zip(labels, drawings)})
    print(f"bitmaps: kept {kept}, left out {dropped} that look like stroke drawings; "
          f"{len(labels)} records -> {args.out}")


if __name__ == "__main__":
    main()
