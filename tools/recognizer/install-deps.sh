#!/usr/bin/env bash
# Training needs PyTorch, ONNX and OpenCV's Python module from Debian (CI never trains, so these
# are not in scripts/deps). Run with Debian's interpreter, /usr/bin/python3.
set -euo pipefail
need=()
for pkg in python3-torch python3-onnx python3-opencv python3-numpy; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || need+=("$pkg")
done
if [ ${#need[@]} -gt 0 ]; then
  echo "installing ${need[*]}"
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${need[@]}"
fi
