#!/usr/bin/env bash
# Simultaneous four-player matches one room process (one core) holds with drawers sending 60
# points a second each, while the 99th percentile of point send-to-rival time stays below 100 ms.
# Loopback only; bounded in steps (BENCH_STEPS) and time (BENCH_TIME_LIMIT_S).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$ROOT/scripts/deps/45-server.sh"
cd "$ROOT/server"
exec node --import tsx rooms/bench/load.ts
