"""The words the room server may deal, and the tutorial's three pairs, from the hold-out report.

  /usr/bin/python3 tools/recognizer/words.py --eval EVAL.txt --labels DIR --out DIR/Words.json

EVAL.txt is the output of `./tramzo doodle eval` (lines "class: top1=... top3=... drawings=N").
A class is dealable when its hold-out top-3 recall is at least --min-top3 (0.80): a player who
draws it honestly is then recognised at least four times in five.
"""
import argparse
import json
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


class EvalFormatError(ValueError):
    pass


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


def choose(per_class, english, persian, min_top3, min_count):
    index = {name: i for i, name in enumerate(english)}
    missing = [n for n in per_class if n not in index]
    if missing:
        raise EvalFormatError(f"classes not in the labels: {missing}")

    def entry(name):
        r = per_class[name]
        return {"index": index[name], "english": name, "persian": persian[index[name]],
                "top1": r["top1"], "top3": r["top3"], "holdoutDrawings": r["drawings"]}

    dealable = sorted((entry(n) for n, r in per_class.items() if r["top3"] >= min_top3),
                      key=lambda e: e["index"])
    if len(dealable) < min_count:
        raise SystemExit(f"only {len(dealable)} classes reach top-3 recall {min_top3}; "
                         f"at least {min_count} are needed")
    # The six candidates the model knows best (hold-out top-3, then top-1), kept in list order.
    known = [n for n in TUTORIAL_CANDIDATES if n in per_class and per_class[n]["top3"] >= min_top3]
    best = sorted(known, key=lambda n: (-per_class[n]["top3"], -per_class[n]["top1"],
                                        TUTORIAL_CANDIDATES.index(n)))[:6]
    if len(best) < 6:
        raise SystemExit(f"only {len(best)} tutorial candidates are dealable: {best}")
    easy = sorted(best, key=TUTORIAL_CANDIDATES.index)
    return dealable, [entry(n) for n in easy[:6]]


def main(argv=None):
    ap = argparse.ArgumentParser(description="Write the dealable words and the tutorial pairs.")
    ap.add_argument("--eval", required=True)
    ap.add_argument("--labels", required=True, help="folder with EnglishLabels.txt, PersianLabels.txt")
    ap.add_argument("--out", required=True)
    ap.add_argument("--min-top3", type=float, default=0.80)
    ap.add_argument("--min-count", type=int, default=100)
    args = ap.parse_args(argv)
    per_class, total = read_eval(args.eval)
    english, persian = read_labels(args.labels)
    dealable, tutorial = choose(per_class, english, persian, args.min_top3, args.min_count)
    doc = {
        "about": "Classes of the recognizer that the room server may deal as words (hold-out "
                 f"top-3 recall >= {args.min_top3}), and the tutorial's three word pairs "
                 "(entries 2n and 2n+1 are pair n). index = line of the label lists.",
        "minTop3": args.min_top3,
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
