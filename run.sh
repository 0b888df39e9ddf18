#!/usr/bin/env bash
# Installs what is missing, builds the program and what its demo runs (the target
# orvane-demo; ./test.sh builds the rest), and starts Orvane against the local demo
# service (scripts/demo.sh). Arguments go to the program.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" --target orvane-demo
exec "$root/scripts/demo.sh" "$@"
