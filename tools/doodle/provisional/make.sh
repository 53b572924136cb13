#!/usr/bin/env bash
# Builds the provisional recognizer in resources/Common/AIModel from the classes in classes.tsv:
# prepares their training drawings with `doodle prep`, fits a small perceptron with numpy and
# writes model.onnx and the CR LF label lists. Needs Debian's python3-onnx and python3-numpy
# (installed here when missing; not part of the build). Usage: make.sh [DATA_DIR]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
data="${1:-$root/../shared/data/doodles/quickdraw_strokes_simplified}"
[ -d "$data" ] || data=/work/shared/data/doodles/quickdraw_strokes_simplified
if ! /usr/bin/python3 -c "import onnx, numpy" 2>/dev/null; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y python3-onnx python3-numpy >/dev/null
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/data"
while IFS=$'\t' read -r english persian; do
  ln -s "$data/$english.ndjson" "$work/data/$english.ndjson"
done < "$here/classes.tsv"
"$root/tramzo" doodle prep --data "$work/data" --out "$work/train.bin" --augment 2 --seed 11 \
  --rotate 10 --scale 0.1 --shear 0.15 --jitter 1 --finger-step 12 --finger-step-max 36
out="$root/resources/Common/AIModel"
mkdir -p "$out"
/usr/bin/python3 "$here/train.py" "$work/train.bin" "$out/model.onnx"
# Label lines follow the tensor file's class order (file names sorted by byte value).
LC_ALL=C sort -t$'\t' -k1,1 "$here/classes.tsv" > "$work/sorted.tsv"
cut -f1 "$work/sorted.tsv" | sed 's/$/\r/' > "$out/EnglishLabels.txt"
cut -f2 "$work/sorted.tsv" | sed 's/$/\r/' > "$out/PersianLabels.txt"
# No line break after the last label: every line is a class.
truncate -s -2 "$out/EnglishLabels.txt" "$out/PersianLabels.txt"
echo "provisional model written to $out"
