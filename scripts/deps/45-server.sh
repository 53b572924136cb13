#!/usr/bin/env bash
# Installs the servers' npm packages from the lock file when they are missing or older than it.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$ROOT/server"
stamp=node_modules/.package-lock.json
if [ ! -f "$stamp" ] || [ package-lock.json -nt "$stamp" ]; then
  echo "deps: npm ci in server/ (builds better-sqlite3 once)" >&2
  JOBS="${TRAMZO_JOBS:-$(nproc)}" npm ci --no-audit --no-fund >/dev/null
  touch "$stamp"
fi
