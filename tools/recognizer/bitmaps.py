"""Which 28x28 bitmap drawings repeat a stroke drawing, and which are drawings of their own.

  /usr/bin/python3 tools/recognizer/bitmaps.py --data DATA_DIR --out tools/recognizer/bitmaps

The bitmaps carry no key_id, so each is compared with every stroke drawing of its class (the
simplified set and the raw set, hold-out included) as pictures: both are cropped to their ink,
scaled to one size, blurred a little and compared by correlation. A bitmap rendered from a stroke
drawing matches it almost exactly; two different people's drawings of a word rarely come as
close (simple shapes can, so the threshold leaves those out too). Writes own.tsv, the bitmaps
shown not to repeat a stroke drawing ("source<TAB>class<TAB>indices", index ranges "a-b" in file
order), and summary.json (per source: bitmaps, repeats, repeats of hold-out drawings, drawings of
their own; the histogram of best correlations).

  /usr/bin/python3 tools/recognizer/bitmaps.py --data DATA_DIR --pictures OUT.tzd [--own own.tsv]

writes the bitmaps own.tsv lists as a tensor file of pictures (each 28 x 28 bitmap in the middle of
a 32 x 32 record, ink high) for `./tramzo doodle pictures`, which brings them to the network input
through the game's recognition input. Classes in the stroke folder's order; a record's drawing
index is source number (sources in name order) x 100000 + the bitmap's index in its file.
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

SIDE = 24         # the common picture size compared
REPEAT = 0.85     # at or above: possibly the same drawing, left out (see summary.json's histogram)


def normalise(picture):
    """Ink-cropped, SIDE x SIDE, blurred, zero-mean unit-length vector of a picture (ink high)."""
    ys, xs = np.nonzero(picture > 0.1 * picture.max()) if picture.max() > 0 else ([], [])
    if len(xs) == 0:
        return None
    crop = picture[min(ys):max(ys) + 1, min(xs):max(xs) + 1].astype(np.float32)
    h, w = crop.shape
    side = max(h, w)
    square = np.zeros((side, side), np.float32)
    square[(side - h) // 2:(side - h) // 2 + h, (side - w) // 2:(side - w) // 2 + w] = crop
    v = cv2.GaussianBlur(cv2.resize(square, (SIDE, SIDE), interpolation=cv2.INTER_AREA), (3, 3), 0.8).ravel()
    v -= v.mean()
    n = np.linalg.norm(v)
    return v / n if n > 0 else None


def render(strokes):
    canvas = np.zeros((256, 256), np.uint8)
    for xs, ys in strokes:
        points = np.stack([xs, ys], axis=1).round().astype(np.int32).reshape(-1, 1, 2)
        cv2.polylines(canvas, [points], False, 255, thickness=12, lineType=cv2.LINE_AA)
    return canvas


def stroke_drawings(data, name):
    """(key_id, in hold-out, strokes in the simplified frame) of a class, both stroke folders."""
    out = []
    for folder in ("quickdraw_strokes_simplified", "quickdraw_strokes_raw"):
        path = os.path.join(data, folder, name + ".ndjson")
        if not os.path.exists(path):
            continue
        for record in doodles.read_ndjson(path):
            strokes = [(np.asarray(s[0], np.float32), np.asarray(s[1], np.float32)) for s in record["drawing"]]
            if folder.endswith("raw") and strokes:
                xs = np.concatenate([s[0] for s in strokes])
                ys = np.concatenate([s[1] for s in strokes])
                scale = 255 / max(xs.max() - xs.min(), ys.max() - ys.min(), 1e-6)
                strokes = [((x - xs.min()) * scale, (y - ys.min()) * scale) for x, y in strokes]
            key = str(record["key_id"])
            out.append((key, doodles.in_holdout(key), strokes))
    return out


def bitmap_sources(folder):
    """(source, class, pictures (N, 28, 28) float) of every bitmap file."""
    for source in sorted(os.listdir(folder)):
        sub = os.path.join(folder, source)
        if not os.path.isdir(sub):
            continue
        for file in sorted(os.listdir(sub)):
            path = os.path.join(sub, file)
            if file.endswith(".ndjson.gz"):
                with gzip.open(path, "rt") as f:
                    pictures = np.array([json.loads(line) for line in f if line.strip()], np.float32)
                name = file[:-len(".ndjson.gz")]
            elif file.endswith(".npy"):
                pictures = np.load(path).astype(np.float32) / 255
                name = file[:-len(".npy")]
            elif file.endswith(".bin"):
                pictures = np.fromfile(path, np.uint8).astype(np.float32) / 255
                name = file[:-len(".bin")]
                if name.endswith("1000"):  # codingtrain: cats1000, rainbows1000, trains1000
                    name = {"cats": "cat", "rainbows": "rainbow", "trains": "train"}[name[:-4]]
            else:
                continue
            yield source, name, pictures.reshape(-1, 28, 28)


def ranges(indices):
    """Sorted whole numbers as "a-b,c,d-e"."""
    out, start = [], None
    for i, n in enumerate(indices):
        if start is None:
            start = n
        if i + 1 == len(indices) or indices[i + 1] != n + 1:
            out.append(str(start) if start == n else f"{start}-{n}")
            start = None
    return ",".join(out)


def parse_ranges(text):
    """The whole numbers of "a-b,c,d-e"."""
    out = []
    for part in filter(None, text.split(",")):
        a, _, b = part.partition("-")
        out.extend(range(int(a), int(b or a) + 1))
    return out


SOURCE_STRIDE = 100000  # drawing index = source number x this + index in the file


def write_pictures(data, own_path, out_path):
    """The tensor file of the listed bitmaps (see the module note); returns how many."""
    names = doodles.class_names_of(os.path.join(data, "quickdraw_strokes_simplified"))
    index = {n: i for i, n in enumerate(names)}
    own = {}
    with open(own_path, encoding="utf-8") as f:
        for line in f:
            if line.strip():
                source, name, listed = line.rstrip("\n").split("\t")
                own[(source, name)] = parse_ranges(listed)
    folder = os.path.join(data, "quickdraw_bitmaps_28x28")
    sources = sorted(d for d in os.listdir(folder) if os.path.isdir(os.path.join(folder, d)))
    images, labels, drawings = [], [], []
    for source, name, pictures in bitmap_sources(folder):
        if name not in index:
            raise SystemExit(f"{source}: class {name!r} is not a class of the stroke folder")
        listed = own.get((source, name), [])
        if listed and max(listed) >= len(pictures):
            raise SystemExit(f"{own_path}: {source}/{name} lists bitmap {max(listed)} of {len(pictures)}")
        for i in listed:
            record = np.zeros((32, 32), np.uint8)
            record[2:30, 2:30] = np.clip(pictures[i] * 255 + 0.5, 0, 255).astype(np.uint8)
            images.append(record)
            labels.append(index[name])
            drawings.append(sources.index(source) * SOURCE_STRIDE + i)
    doodles.write_tensor_file(out_path, names, np.stack(images), labels, drawings, np.zeros(len(labels), np.uint16))
    return len(labels)


def main(argv=None):
    ap = argparse.ArgumentParser(description="Find the bitmaps that repeat stroke drawings.")
    ap.add_argument("--data", required=True, help="the doodle data folder")
    what = ap.add_mutually_exclusive_group(required=True)
    what.add_argument("--out", help="folder for own.tsv and summary.json")
    what.add_argument("--pictures", help="tensor file of the bitmaps --own lists, for doodle pictures")
    ap.add_argument("--own", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "bitmaps", "own.tsv"))
    args = ap.parse_args(argv)
    if args.pictures:
        print(f"wrote {write_pictures(args.data, args.own, args.pictures)} pictures to {args.pictures}")
        return
    cv2.setNumThreads(1)
    os.makedirs(args.out, exist_ok=True)
    strokes_of = {}
    rows, summary, histogram = [], {}, {}
    for source, name, pictures in bitmap_sources(os.path.join(args.data, "quickdraw_bitmaps_28x28")):
        if name not in strokes_of:
            drawings = stroke_drawings(args.data, name)
            vectors = [(k, h, normalise(render(s))) for k, h, s in drawings]
            vectors = [(k, h, v) for k, h, v in vectors if v is not None]
            strokes_of[name] = ([k for k, _, _ in vectors], [h for _, h, _ in vectors],
                                np.stack([v for _, _, v in vectors]))
        keys, holdout, matrix = strokes_of[name]
        s = summary.setdefault(source, {"bitmaps": 0, "repeats": 0, "repeatsOfHoldout": 0, "own": 0, "blank": 0})
        h = histogram.setdefault(source, [0] * 20)
        own = []
        for index, picture in enumerate(pictures):
            v = normalise(picture)
            s["bitmaps"] += 1
            if v is None:
                s["blank"] += 1
                continue
            scores = matrix @ v
            best = int(np.argmax(scores))
            score = float(scores[best])
            h[min(19, max(0, int(score * 20)))] += 1
            repeat = score >= REPEAT
            s["repeats" if repeat else "own"] += 1
            s["repeatsOfHoldout"] += int(repeat and holdout[best])
            if not repeat:
                own.append(index)
        rows.append(f"{source}\t{name}\t{ranges(own)}")
        print(f"{source} {name}: {s}", flush=True)
    with open(os.path.join(args.out, "own.tsv"), "w") as f:
        f.write("\n".join(rows) + "\n")
    with open(os.path.join(args.out, "summary.json"), "w") as f:
        json.dump({"repeatAtOrAbove": REPEAT, "sources": summary,
                   "bestCorrelationHistogram": {k: {"binWidth": 0.05, "counts": v} for k, v in histogram.items()}},
                  f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
