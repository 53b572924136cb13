#!/usr/bin/env bash
# Initial-data requests per second of the back end on loopback (50 connections, SQLite).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$ROOT/scripts/deps/45-server.sh"
cd "$ROOT/server"
exec node --import tsx api/bench/initial.ts
