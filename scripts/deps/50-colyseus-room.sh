#!/usr/bin/env bash
# Installs the room-framework fixture's npm packages (pinned by its package-lock.json) when they
# are missing or older than the lock file.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
dir="$ROOT/tests/fixtures/colyseus-room"
stamp="$dir/node_modules/.tramzo-lock-sha256"
want="$(sha256sum "$dir/package-lock.json" | cut -d' ' -f1)"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then
  exit 0
fi
echo "deps: installing the room fixture's npm packages" >&2
(cd "$dir" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
echo "$want" > "$stamp"
