# Shared shell helpers for the launcher and its scripts (sourced, not run).
: "${TRAMZO_ROOT:=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
export TRAMZO_ROOT

tramzo_jobs() {
  if [ -n "${TRAMZO_JOBS:-}" ]; then echo "$TRAMZO_JOBS"; else nproc; fi
}

# Installs the Debian packages listed in scripts/deps/*.apt that are missing, then runs
# every scripts/deps/*.sh set-up step (each must be idempotent and quick when done).
tramzo_deps() {
  "$TRAMZO_ROOT/scripts/install-deps"
}

# Configures (once) and builds one CMake preset incrementally.
tramzo_build() {
  local preset="$1"; shift || true
  local dir="$TRAMZO_ROOT/build/$preset"
  if [ ! -f "$dir/build.ninja" ]; then
    cmake --preset "$preset" -S "$TRAMZO_ROOT" >/dev/null
  fi
  cmake --build "$dir" -j "$(tramzo_jobs)" "$@"
}

# The shared doodle data folder ($TRAMZO_DOODLE_DATA, else shared/data/doodles beside the
# repository); prints nothing when there is none.
tramzo_doodle_data() {
  if [ -n "${TRAMZO_DOODLE_DATA:-}" ]; then echo "$TRAMZO_DOODLE_DATA"; return; fi
  local d
  for d in "$TRAMZO_ROOT/../shared/data/doodles" "$TRAMZO_ROOT/../../shared/data/doodles"; do
    [ -d "$d" ] && { (cd "$d" && pwd); return; }
  done
  return 0
}
