#!/usr/bin/env bash
# The unit and service tests again under AddressSanitizer and UBSan (build-asan/): every
# reader of outside data, the state, the services and the companion service with its
# HTTP server, worker processes and signal handling. Any report fails. The widget, runner
# and end-to-end tests stay out of this step: they would triple its build for code whose
# parsing and rules the core tests already reach; `VERSO_ASAN_SCOPE=all bash
# scripts/sanitizers/run.sh` runs them all by hand.
set -euo pipefail
VERSO_ASAN_SCOPE=core exec bash "$(dirname "${BASH_SOURCE[0]}")/../sanitizers/run.sh"
