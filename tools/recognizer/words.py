"""The words the room server may deal, and the tutorial's three pairs, from the cross-validated
scores of every training drawing.

  /usr/bin/python3 tools/recognizer/words.py --folds F0.tsv ... --eval EVAL.txt --labels DIR \
      --out DIR/Words.json

F*.tsv are the fold scores of `train.py --fold` (lines "class<TAB>drawing<TAB>rank"); each class
is judged on its ~200 training drawings, each scored by a model that did not see it. A class is
dealable when the lower end of the 90 % Wilson interval of its top-3 recall is at least
--min-lower (0.80): a player who draws it honestly is then, with that confidence, recognised at
least four times in five. EVAL.txt is the hold-out report of `./tramzo doodle eval` (lines
"class: top1=... top3=... drawings=N"), kept beside the estimate for reference only.
"""
import argparse
import json
import math
import os
import re
import sys

LINE = re.compile(r"^(?P<name>.+): top1=(?P<top1>[0-9.]+) top3=(?P<top3>[0-9.]+) drawings=(?P<n>\d+)$")
TOTAL = re.compile(r"^top1=(?P<top1>[0-9.]+) top3=(?P<top3>[0-9.]+) classes=(?P<c>\d+) drawings=(?P<n>\d+)$")

# Things a new player draws in a few strokes; the tutorial takes the first six that the model
# also knows best, so the first rounds teach the game rather than test the player.
TUTORIAL_CANDIDATES = [
    "sun", "house", "tree", "fish", "star", "umbrella", "apple", "cup", "ladder", "envelope",
    "moon", "eye", "flower", "cloud", "key", "door", "mushroom", "smiley face", "candle", "t-shirt",
]


# Two-sided 90 %: the lower end is a 95 % one-sided bound.
Z_90 = 1.6448536269514722


class EvalFormatError(ValueError):
    pass


def wilson_lower(hits, n, z=Z_90):
    """Lower end of the Wilson score interval for a proportion of `hits` in `n`."""
    if n == 0:
        return 0.0
    p = hits / n
    centre = p + z * z / (2 * n)
    spread = z * math.sqrt(p * (1 - p) / n + z * z / (4 * n * n))
    return max(0.0, (centre - spread) / (1 + z * z / n))


def read_folds(paths, class_count):
    """Per class index: drawings, top-1 and top-3 hits over the fold files. A drawing scored twice
    (two folds' files overlapping) is an error: the estimate would count it twice."""
    seen = set()
    counts = [[0, 0, 0] for _ in range(class_count)]
    for path in paths:
        with open(path, encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                parts = line.split()
                if len(parts) != 3 or not all(p.isdigit() for p in parts):
                    raise EvalFormatError(f"{path}:{number}: not 'class<TAB>drawing<TAB>rank'")
                c, d, rank = map(int, parts)
                if c >= class_count:
                    raise EvalFormatError(f"{path}:{number}: class {c} is not in the labels")
                if (c, d) in seen:
                    raise EvalFormatError(f"{path}:{number}: drawing {d} of class {c} was scored twice")
                seen.add((c, d))
                counts[c][0] += 1
                counts[c][1] += rank == 0
                counts[c][2] += rank < 3
    return counts


def read_eval(path):
    per_class, total = {}, None
    with open(path, encoding="utf-8") as f:
        for raw in f:
            line = raw.strip()
            m = TOTAL.match(line)
            if m:
                total = {k: float(v) for k, v in m.groupdict().items()}
                continue
            m = LINE.match(line)
            if m:
                per_class[m["name"]] = {"top1": float(m["top1"]), "top3": float(m["top3"]),
                                        "drawings": int(m["n"])}
    if total is None or not per_class:
        raise EvalFormatError(f"{path}: no per-class lines or no total line of doodle eval")
    if int(total["c"]) != len(per_class):
        raise EvalFormatError(f"{path}: total says {int(total['c'])} classes, found {len(per_class)}")
    return per_class, total


def read_labels(folder):
    def split(name):
        with open(os.path.join(folder, name), "rb") as f:
            return f.read().decode("utf-8").split("\r\n")
    english, persian = split("EnglishLabels.txt"), split("PersianLabels.txt")
    if len(english) != len(persian):
        raise EvalFormatError("the two label lists differ in length")
    return english, persian


def estimates(counts):
    """Per class index: the cross-validated top-1 and top-3 recall, the top-3 lower bound and the
    drawings they rest on."""
    out = []
    for n, top1, top3 in counts:
        out.append({"top1": round(top1 / n, 4) if n else 0.0, "top3": round(top3 / n, 4) if n else 0.0,
                    "top3Lower": round(wilson_lower(top3, n), 4), "drawings": n})
    return out


def choose(estimate, holdout, english, persian, min_lower, min_count):
    """The dealable entries, in class order, and the tutorial's six."""
    def entry(i):
        e = {"index": i, "english": english[i], "persian": persian[i], **estimate[i]}
        h = holdout.get(english[i])
        if h:
            e.update({"holdoutTop1": h["top1"], "holdoutTop3": h["top3"], "holdoutDrawings": h["drawings"]})
        return e

    dealable = [entry(i) for i in range(len(english)) if estimate[i]["drawings"] and estimate[i]["top3Lower"] >= min_lower]
    if len(dealable) < min_count:
        raise SystemExit(f"only {len(dealable)} classes have a top-3 lower bound of {min_lower}; "
                         f"at least {min_count} are needed")
    # The six candidates the model knows best (cross-validated top-3 bound, then top-1), kept in
    # list order.
    index = {name: i for i, name in enumerate(english)}
    known = [n for n in TUTORIAL_CANDIDATES if n in index and estimate[index[n]]["top3Lower"] >= min_lower]
    best = sorted(known, key=lambda n: (-estimate[index[n]]["top3Lower"], -estimate[index[n]]["top1"],
                                        TUTORIAL_CANDIDATES.index(n)))[:6]
    if len(best) < 6:
        raise SystemExit(f"only {len(best)} tutorial candidates are dealable: {best}")
    easy = sorted(best, key=TUTORIAL_CANDIDATES.index)
    return dealable, [entry(index[n]) for n in easy]


def main(argv=None):
    ap = argparse.ArgumentParser(description="Write the dealable words and the tutorial pairs.")
    ap.add_argument("--folds", nargs="+", required=True, help="fold score files of train.py --fold")
    ap.add_argument("--eval", required=True, help="the hold-out report, kept for reference")
    ap.add_argument("--labels", required=True, help="folder with EnglishLabels.txt, PersianLabels.txt")
    ap.add_argument("--out", required=True)
    ap.add_argument("--min-lower", type=float, default=0.80)
    ap.add_argument("--min-count", type=int, default=200)
    args = ap.parse_args(argv)
    holdout, total = read_eval(args.eval)
    english, persian = read_labels(args.labels)
    counts = read_folds(args.folds, len(english))
    estimate = estimates(counts)
    dealable, tutorial = choose(estimate, holdout, english, persian, args.min_lower, args.min_count)
    drawings = sum(c[0] for c in counts)
    doc = {
        "about": "Classes of the recognizer that the room server may deal as words, and the tutorial's "
                 "three word pairs (entries 2n and 2n+1 are pair n). index = line of the label lists. "
                 "top1/top3 are cross-validated recalls over the class's training drawings (drawings), "
                 "each scored by a model that did not see it; a class is dealt when top3Lower, the lower "
                 f"end of the 90 % Wilson interval of top3, is >= {args.min_lower}. holdout* are the "
                 "shipped model's figures on the fixed hold-out, for reference.",
        "minTop3Lower": args.min_lower,
        "crossValidated": {"folds": len(args.folds), "drawings": drawings,
                           "top1": round(sum(c[1] for c in counts) / drawings, 4),
                           "top3": round(sum(c[2] for c in counts) / drawings, 4)},
        "holdout": {"top1": total["top1"], "top3": total["top3"], "classes": int(total["c"]),
                    "drawings": int(total["n"])},
        "dealable": dealable,
        "tutorial": tutorial,
        "tutorialWordIndexes": [e["index"] for e in tutorial],
    }
    with open(args.out, "w", encoding="utf-8") as f:
        json.dump(doc, f, ensure_ascii=False, indent=1)
        f.write("\n")
    print(f"{len(dealable)} dealable classes; tutorial pairs "
          + ", ".join(f"{a['english']}/{b['english']}" for a, b in zip(tutorial[::2], tutorial[1::2])))


if __name__ == "__main__":
    main()
