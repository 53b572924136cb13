#!/usr/bin/env python3
"""The dealt-word list: the lower bound of each class's cross-validated top-3 recall decides."""
import json
import os
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools", "recognizer"))
import words  # noqa: E402


class WilsonLowerBound(unittest.TestCase):
    def test_known_values(self):
        # (hits, drawings, 90 % two-sided Wilson lower end)
        for hits, n, lower in [(190, 200, 0.9181), (160, 200, 0.7496), (20, 20, 0.8808), (200, 200, 0.9867),
                               (0, 10, 0.0), (17, 20, 0.6782)]:
            with self.subTest(hits=hits, n=n):
                self.assertAlmostEqual(words.wilson_lower(hits, n), lower, places=4)

    def test_no_drawings_give_no_confidence(self):
        self.assertEqual(words.wilson_lower(0, 0), 0.0)


class DealtList(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        d = self.dir.name
        # Six tutorial candidates recognised almost always, then the cases the rule is about.
        self.classes = ["sun", "house", "tree", "fish", "star", "umbrella", "sure", "few", "weak"]
        persian = [f"واژه {i}" for i in range(len(self.classes))]
        for name, lines in (("EnglishLabels.txt", self.classes), ("PersianLabels.txt", persian)):
            with open(os.path.join(d, name), "wb") as f:
                f.write("\r\n".join(lines).encode("utf-8"))
        # top-3 hits per class: (drawings, hits); "few" has a high estimate on few drawings.
        self.scores = {c: (200, 196) for c in self.classes[:6]}
        self.scores.update({"sure": (200, 180), "few": (20, 18), "weak": (200, 164)})
        self.folds = []
        for k in range(2):
            path = os.path.join(d, f"fold-{k}.tsv")
            with open(path, "w") as f:
                for c, name in enumerate(self.classes):
                    n, hits = self.scores[name]
                    for drawing in range(k, n, 2):  # the two folds split every class's drawings
                        rank = 0 if drawing < hits // 2 else (2 if drawing < hits else 7)
                        f.write(f"{c}\t{drawing}\t{rank}\n")
            self.folds.append(path)
        self.eval = os.path.join(d, "eval.txt")
        with open(self.eval, "w") as f:
            for name in self.classes:
                f.write(f"{name}: top1=0.5000 top3=0.9000 drawings=20\n")
            f.write(f"top1=0.5000 top3=0.9000 classes={len(self.classes)} drawings={20 * len(self.classes)}\n")
        self.out = os.path.join(d, "Words.json")

    def tearDown(self):
        self.dir.cleanup()

    def write(self, folds=None):
        words.main(["--folds", *(folds or self.folds), "--eval", self.eval, "--labels", self.dir.name,
                    "--out", self.out, "--min-count", "6"])
        with open(self.out, encoding="utf-8") as f:
            return json.load(f)

    def test_the_lower_bound_decides_not_the_estimate(self):
        doc = self.write()
        dealt = {e["english"]: e for e in doc["dealable"]}
        self.assertIn("sure", dealt)        # 0.90 on 200 drawings: bound 0.86
        self.assertNotIn("few", dealt)      # 0.90 on 20 drawings: bound 0.72
        self.assertNotIn("weak", dealt)     # 0.82 on 200 drawings: bound 0.77
        sure = dealt["sure"]
        self.assertEqual((sure["drawings"], sure["top3"]), (200, 0.9))
        self.assertAlmostEqual(sure["top3Lower"], words.wilson_lower(180, 200), places=4)
        self.assertEqual(sure["index"], self.classes.index("sure"))
        self.assertEqual(sure["holdoutTop3"], 0.9)
        self.assertEqual(sorted(doc["tutorialWordIndexes"]), list(range(6)))
        self.assertEqual(doc["crossValidated"]["drawings"], sum(n for n, _ in self.scores.values()))

    def test_a_drawing_scored_by_two_folds_is_refused(self):
        with self.assertRaises(words.EvalFormatError):
            self.write([self.folds[0], self.folds[0]])


if __name__ == "__main__":
    unittest.main()
