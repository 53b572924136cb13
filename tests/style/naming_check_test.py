#!/usr/bin/env python3
"""Plants one naming violation per case in a scratch file and runs the real check on it."""
import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CHECK = os.path.join(ROOT, 'scripts', 'check-style')

# (what is wrong, source, the name the check must report; None: the source keeps the rule)
CASES = [
    ('camelCase function', 'void loadScene();', 'loadScene'),
    ('PascalCase method', 'class Loader {\n public:\n  void LoadScene();\n};', 'LoadScene'),
    ('snake_case class', 'class scene_loader {};', 'scene_loader'),
    ('private member without suffix', 'class Loader {\n  int count;\n};', 'count'),
    ('private member with a leading underscore', 'class Loader {\n  int _count;\n};', '_count'),
    ('camelCase public field', 'struct Size {\n  float fullWidth;\n};', 'fullWidth'),
    ('constant without k', 'constexpr int max_items = 4;', 'max_items'),
    ('snake_case enumerator', 'enum class Mode { fast_path };', 'fast_path'),
    ('camelCase parameter', 'void resize(int newWidth);', 'newWidth'),
    ('camelCase local', 'int area() {\n  int fullArea = 2;\n  return fullArea;\n}', 'fullArea'),
    ('CamelCase namespace', 'namespace Scenes {\nint count();\n}', 'Scenes'),
    ('the rule kept', '''namespace scenes {
constexpr int kMaxItems = 4;
enum class Mode { FastPath };
struct Size {
  float full_width = 0;
};
template <class Value>
class SceneLoader {
 public:
  int load_count(int extra) const {
    const int total = count_ + extra;
    return total;
  }

 private:
  int count_ = 0;
};
}  // namespace scenes''', None),
]


class PlantedViolations(unittest.TestCase):
    def test_each_case(self):
        with tempfile.TemporaryDirectory() as scratch:
            for what, source, name in CASES:
                with self.subTest(what):
                    path = os.path.join(scratch, 'planted.cpp')
                    with open(path, 'w') as f:
                        f.write(source + '\n')
                    run = subprocess.run([sys.executable, CHECK, '--file', path], capture_output=True, text=True)
                    if name is None:
                        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
                    else:
                        self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
                        self.assertIn(f"'{name}'", run.stdout)


if __name__ == '__main__':
    unittest.main()
