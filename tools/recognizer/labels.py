"""Writes the game's label lists from labels.tsv in the model's class order.

  /usr/bin/python3 tools/recognizer/labels.py --data DIR --out resources/Common/AIModel

EnglishLabels.txt holds the dataset class names, PersianLabels.txt the words shown to the player,
one class per line in class order (the data folder's order, which is the order the model was
trained in), lines separated by CR LF with no line break after the last, so that splitting on
CR LF gives exactly one entry per class.
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import doodles  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))


class LabelError(ValueError):
    pass


def read_table(path=os.path.join(HERE, "labels.tsv")):
    table = {}
    with open(path, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            parts = line.split("\t")
            if len(parts) != 2 or not parts[0] or not parts[1].strip():
                raise LabelError(f"{path}:{n}: expected 'english<TAB>persian'")
            if parts[0] in table:
                raise LabelError(f"{path}:{n}: {parts[0]!r} listed twice")
            table[parts[0]] = parts[1]
    return table


def check_persian(words):
    """The Persian list must be player-ready: unique, trimmed, in Persian script only."""
    seen = {}
    for i, w in enumerate(words):
        if w != w.strip() or "  " in w:
            raise LabelError(f"line {i + 1}: stray spaces in {w!r}")
        for ch in w:
            if not ("\u0600" <= ch <= "\u06ff" or ch in " \u200c"):
                raise LabelError(f"line {i + 1}: {w!r} has the character {ch!r} (U+{ord(ch):04X})")
        # Arabic yeh and kaf look alike but break search and sorting in Persian text.
        if "\u064a" in w or "\u0643" in w:
            raise LabelError(f"line {i + 1}: {w!r} uses the Arabic yeh or kaf")
        if w in seen:
            raise LabelError(f"lines {seen[w] + 1} and {i + 1} are both {w!r}")
        seen[w] = i


def label_lists(class_names, table):
    missing = [c for c in class_names if c not in table]
    if missing:
        raise LabelError(f"no Persian label for {missing}")
    persian = [table[c] for c in class_names]
    check_persian(persian)
    return list(class_names), persian


def write_list(path, lines):
    with open(path, "wb") as f:
        f.write("\r\n".join(lines).encode("utf-8"))


def main(argv=None):
    ap = argparse.ArgumentParser(description="Write EnglishLabels.txt and PersianLabels.txt.")
    ap.add_argument("--data", required=True, help="the stroke folder the model was trained on")
    ap.add_argument("--out", required=True)
    args = ap.parse_args(argv)
    english, persian = label_lists(doodles.class_names_of(args.data), read_table())
    os.makedirs(args.out, exist_ok=True)
    write_list(os.path.join(args.out, "EnglishLabels.txt"), english)
    write_list(os.path.join(args.out, "PersianLabels.txt"), persian)
    print(f"wrote {len(english)} labels to {args.out}")


if __name__ == "__main__":
    main()
