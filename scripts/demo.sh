#!/usr/bin/env bash
# Starts Orvane against the local demo service from a build folder (./build, or
# $ORVANE_BUILD_DIR, with its target orvane-demo built); ./run.sh runs this once it has
# built. Arguments go to the program.
#
# - The service keeps its files in $ORVANE_DEMO_DATA (else <build>/demo-data) and listens
#   on the ports of the last run while they are free (kept in "ports" there): what the
#   program keeps from one run to the next (download rows, cached answers) names them.
# - The service runs until every copy of the program this run started has ended: a
#   change of language or theme restarts the program (a new process), any number of
#   times.
# - While a copy of the program runs already, this only brings its window to the front,
#   as a second start of the program does, and ends.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ORVANE_BUILD_DIR:-$root/build}"
program="$(readlink -f "$build/bin/orvane")"
data="${ORVANE_DEMO_DATA:-$build/demo-data}"

# True while a copy of the program holds its single-instance lock (helmkit/instance.h:
# in $XDG_RUNTIME_DIR, else in the program's data folder). Read from /proc/locks: a probe
# that took the lock, however briefly, could make a copy starting at that moment take
# itself for a second one.
program_runs() {
  local folder lock device inode name
  if [[ ${XDG_RUNTIME_DIR:-} == /* ]]; then
    folder="$XDG_RUNTIME_DIR"
  elif [[ ${XDG_DATA_HOME:-} == /* ]]; then
    folder="$XDG_DATA_HOME/Orvane"
  else
    folder="$HOME/.local/share/Orvane"
  fi
  lock="$folder/Orvane.lock"
  device="$(stat -L -c %D "$lock" 2>/dev/null)" || return 1
  inode="$(stat -L -c %i "$lock")"
  # /proc/locks names the file by its device's major and minor number (hex) and inode.
  device=$((16#$device))
  printf -v name '%02x:%02x:%s' $(((device >> 8) & 0xfff)) $(((device & 0xff) | ((device >> 12) & 0xfff00))) "$inode"
  grep -qE "^[0-9]+: FLOCK +ADVISORY +WRITE +[0-9]+ $name " /proc/locks
}
if program_runs; then
  echo "Orvane runs already: its window comes to the front."
  exec "$program" "$@"
fi

mkdir -p "$data"
service_out="$(mktemp)"
"$build/bin/orvane-demo-service" --port 0 --https-port 0 --ports-file "$data/ports" --data "$data" >"$service_out" &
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
for _ in $(seq 300); do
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
# Marks the copies of the program this run starts; a restarted copy inherits it with
# the rest of the environment.
export ORVANE_DEMO_RUN="$$-$(date +%s%N)"

status=0
"$program" "$@" || status=$?

# True while a copy marked by this run runs. A restart starts the new copy before the
# old one ends, so from the first copy to the last one is always there.
copy_runs() {
  local proc name exe
  for proc in /proc/[0-9]*; do
    read -r name 2>/dev/null <"$proc/comm" || continue
    [[ $name == orvane ]] || continue
    exe="$(readlink "$proc/exe" 2>/dev/null)" || continue
    [[ $exe == "$program" || $exe == "$program (deleted)" ]] || continue
    grep -qzx "ORVANE_DEMO_RUN=$ORVANE_DEMO_RUN" "$proc/environ" 2>/dev/null && return 0
  done
  return 1
}
while copy_runs; do
  sleep 0.5
done
exit "$status"
