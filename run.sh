#!/usr/bin/env bash
# Installs what is missing, builds, and starts Orvane against the local demo service,
# which is stopped again when the program has ended (a restarted copy included).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${ORVANE_BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"

data="$build/demo-data"
mkdir -p "$data"
service_out="$(mktemp)"
"$build/bin/orvane-demo-service" --port 0 --https-port 0 --data "$data" >"$service_out" &
service_pid=$!
stop_service() {
  kill "$service_pid" 2>/dev/null || true
  wait "$service_pid" 2>/dev/null || true
  rm -f "$service_out"
}
trap stop_service EXIT

# The service prints its base address first, then its TLS listener's address.
base=""
tls_base=""
for _ in $(seq 100); do
  base="$(grep -m1 -E '^http://127\.0\.0\.1:[0-9]+$' "$service_out" || true)"
  tls_base="$(grep -m1 -E '^https://127\.0\.0\.1:[0-9]+$' "$service_out" || true)"
  [[ -n $base && -n $tls_base ]] && break
  kill -0 "$service_pid" 2>/dev/null || { echo "the demo service did not start" >&2; exit 1; }
  sleep 0.1
done
[[ -n $base && -n $tls_base ]] || { echo "the demo service gave no address" >&2; exit 1; }
echo "demo service at $base and $tls_base"

# Updates come over verified https only: the update host is the TLS listener, whose
# test certificate authority the program trusts.
export ORVANE_CLIENT_API_URL="$base" ORVANE_SERVICE_URL="$base" ORVANE_UPDATE_URL="$tls_base" ORVANE_IMAGE_URL="$base"
export SSL_CERT_FILE="$data/tls/ca.pem"
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
  export QT_QPA_PLATFORM=offscreen
fi

status=0
"$build/bin/orvane" "$@" || status=$?

# A restart (after a change of language or theme) leaves a new copy running, which
# holds the single-instance lock; keep the service until that copy has ended too.
if [[ $status -eq 0 ]]; then
  runtime="${XDG_RUNTIME_DIR:-}"
  if [[ $runtime != /* ]]; then
    runtime="${XDG_DATA_HOME:-$HOME/.local/share}/Orvane"
  fi
  sleep 2
  [[ -e $runtime/Orvane.lock ]] && flock "$runtime/Orvane.lock" true
fi
exit "$status"
