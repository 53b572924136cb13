# The local back end and room server for play and benchmarks (sourced, not run): both on free
# loopback ports under the launcher, their SQLite file and log in a data folder.
#   tramzo_local_servers_start DIR   sets TRAMZO_LOCAL_API_URL, TRAMZO_LOCAL_ROOMS_URL, TRAMZO_LOCAL_SERVERS_PID
#   tramzo_local_servers_stop        SIGTERM to the launcher, which stops both, then waits for it
#   tramzo_local_client_settings     prints the client's --setting arguments for those addresses
#   tramzo_local_store_key CLIENTDIR  writes the store's signing key into the client's settings file

# Two free loopback ports (the kernel's choice, released at once; taken again within a second).
tramzo_free_ports() {
  node -e '
    const net = require("node:net");
    const take = () => new Promise((ok) => { const s = net.createServer(); s.listen(0, "127.0.0.1", () => ok(s)); });
    Promise.all([take(), take()]).then((servers) => {
      console.log(servers.map((s) => s.address().port).join(" "));
      servers.forEach((s) => s.close());
    });'
}

tramzo_local_servers_start() {
  local dir="$1" ports api rooms log
  mkdir -p "$dir/server"
  ports="$(tramzo_free_ports)"
  api="${ports% *}"
  rooms="${ports#* }"
  log="$dir/servers.log"
  : >"$log"
  # The emulated stores sign purchase tokens with the back end's store secrets: one pair per data
  # folder, made on first use, readable by this user only, never on a command line.
  TRAMZO_LOCAL_STORE_SECRETS="$dir/store-secrets"
  if [ ! -s "$TRAMZO_LOCAL_STORE_SECRETS" ]; then
    (umask 077 && node -e 'const c = require("node:crypto");
      console.log(c.randomBytes(32).toString("hex")); console.log(c.randomBytes(32).toString("hex"));' \
      >"$TRAMZO_LOCAL_STORE_SECRETS")
  fi
  local bazar myket
  bazar="$(sed -n 1p "$TRAMZO_LOCAL_STORE_SECRETS")"
  myket="$(sed -n 2p "$TRAMZO_LOCAL_STORE_SECRETS")"
  # The quota is raised: every first run on this machine makes a guest from the same address.
  (cd "$TRAMZO_ROOT/server" &&
    TRAMZO_DATA_DIR="$dir/server" TRAMZO_API_HOST=127.0.0.1 TRAMZO_API_PORT="$api" \
    TRAMZO_ROOMS_HOST=127.0.0.1 TRAMZO_ROOMS_PORT="$rooms" TRAMZO_ROOMS_URL="ws://127.0.0.1:$rooms" \
    TRAMZO_PUBLIC_URL="http://127.0.0.1:$api" TRAMZO_SIGNUP_QUOTA="${TRAMZO_SIGNUP_QUOTA:-100000}" \
    TRAMZO_STORE_SECRET_BAZAR="$bazar" TRAMZO_STORE_SECRET_MYKET="$myket" \
    exec node --import tsx launcher/src/main.ts) >>"$log" 2>&1 &
  TRAMZO_LOCAL_SERVERS_PID=$!
  local waited=0
  until grep -q "back end listening on" "$log" && grep -q "room server listening on" "$log"; do
    if ! kill -0 "$TRAMZO_LOCAL_SERVERS_PID" 2>/dev/null || [ $waited -ge 600 ]; then
      echo "tramzo: the local servers did not start; their log ($log):" >&2
      cat "$log" >&2
      tramzo_local_servers_stop
      return 1
    fi
    sleep 0.1
    waited=$((waited + 1))
  done
  TRAMZO_LOCAL_API_URL="http://127.0.0.1:$api"
  TRAMZO_LOCAL_ROOMS_URL="ws://127.0.0.1:$rooms"
}

tramzo_local_servers_stop() {
  [ -n "${TRAMZO_LOCAL_SERVERS_PID:-}" ] || return 0
  kill -TERM "$TRAMZO_LOCAL_SERVERS_PID" 2>/dev/null || true
  wait "$TRAMZO_LOCAL_SERVERS_PID" 2>/dev/null || true
  TRAMZO_LOCAL_SERVERS_PID=""
}

tramzo_local_client_settings() {
  printf '%s\n' --setting "backend_url=$TRAMZO_LOCAL_API_URL" --setting "maker_site_url=$TRAMZO_LOCAL_API_URL" \
    --setting "room_server_url=$TRAMZO_LOCAL_ROOMS_URL"
}

# The client's settings file in CLIENTDIR gets the signing key of the market it sells through
# (other settings in it are kept); the file is this user's only.
tramzo_local_store_key() {
  local client_dir="$1"
  mkdir -p "$client_dir"
  (umask 077 && TRAMZO_SECRETS="$TRAMZO_LOCAL_STORE_SECRETS" node -e '
    const fs = require("node:fs");
    const file = process.argv[1];
    const settings = fs.existsSync(file) ? JSON.parse(fs.readFileSync(file, "utf8")) : {};
    const [bazar, myket] = fs.readFileSync(process.env.TRAMZO_SECRETS, "utf8").trim().split("\n");
    settings.store_signing_key = (settings.store_market ?? "bazar") === "myket" ? myket : bazar;
    fs.writeFileSync(file, JSON.stringify(settings, null, 2) + "\n", { mode: 0o600 });' \
    "$client_dir/settings.json")
}
