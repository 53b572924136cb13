#!/usr/bin/env bash
# Cold start: from launching the client on a fresh data folder to the tutorial being on screen
# (splash, welcome, guest sign-up against the local servers, already running), against the
# platform's floor: launching the same client into the empty demo scene (process, screen,
# fonts, sound). Rounds alternate the two, so both see the same machine; medians of each.
# Headless: the stepped frame clock runs the splash's second in 60 frames, so the figure is
# the client's own work and the sign-up's round trip, not the logo's wait.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export TRAMZO_ROOT="$ROOT"
source "$ROOT/scripts/lib.sh"
source "$ROOT/scripts/local-servers.sh"
client="$ROOT/build/release/app/tramzo-client"
rounds="${TRAMZO_BENCH_ROUNDS:-7}"
work="$(mktemp -d "${TMPDIR:-/tmp}/tramzo-cold-start.XXXXXX")"
trap 'tramzo_local_servers_stop; rm -rf "$work"' EXIT
tramzo_local_servers_start "$work"
mapfile -t settings < <(tramzo_local_client_settings)
# Until the drawing tutorial is in the build, the first run hands over to the menu instead.
target=tutorial
"$client" --list-scenes | grep -qx tutorial || target=menu

now_ms() { date +%s%3N; }
run_ms() {  # milliseconds for one client run; fails when the run did not end as asked
  local start end
  start=$(now_ms)
  "$@" >"$work/run.out" 2>"$work/run.err" || { cat "$work/run.out" "$work/run.err" >&2; return 1; }
  end=$(now_ms)
  echo $((end - start))
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

floor_times=()
cold_times=()
for ((i = 0; i < rounds; i++)); do
  floor_times+=("$(run_ms "$client" --headless --data "$work/floor-$i" --scene demo --frames 1)")
  cold_times+=("$(run_ms "$client" --headless --data "$work/cold-$i" "${settings[@]}" --scene splash --exit-on-scene "$target")")
  grep -q "reached scene '$target'" "$work/run.out" || { echo "cold-start: the first run did not reach '$target'" >&2; cat "$work/run.out" >&2; exit 1; }
done
floor=$(printf '%s\n' "${floor_times[@]}" | median)
cold=$(printf '%s\n' "${cold_times[@]}" | median)
echo "cold-start-rounds: $rounds rounds"
echo "cold-start-target: scene $target"
echo "demo-scene-launch: $floor ms"
echo "first-run-to-$target: $cold ms"
awk -v c="$cold" -v f="$floor" 'BEGIN { printf "cold-start: %.2f ratio\n", c / f }'
