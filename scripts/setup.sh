# Shared set-up for scripts/run, scripts/test and scripts/bench (sourced, not run).
# Installs missing Debian packages from scripts/packages.txt, then configures and builds.
set -euo pipefail

VERSO_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export DEBIAN_FRONTEND=noninteractive

verso_install_packages() {
    local wanted missing=()
    mapfile -t wanted < <(grep -v -e '^#' -e '^[[:space:]]*$' "$VERSO_ROOT/scripts/packages.txt")
    local status
    status=$(dpkg-query -W -f='${Package} ${db:Status-Abbrev}\n' "${wanted[@]}" 2>/dev/null || true)
    for pkg in "${wanted[@]}"; do
        grep -q "^$pkg ii" <<<"$status" || missing+=("$pkg")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing Debian packages: ${missing[*]}"
        local sudo=""
        [ "$(id -u)" -ne 0 ] && sudo="sudo"
        $sudo apt-get update -qq
        $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
    fi
}

# verso_build BUILD_DIR [cmake -D options...]
verso_build() {
    local dir="$1"; shift
    cmake -S "$VERSO_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
    # A failed build is reported as it is. Every target lists its headers (globbed with
    # CONFIGURE_DEPENDS), so AUTOMOC sees a header that gains or loses Q_OBJECT after a pull.
    cmake --build "$dir" --parallel "$(nproc)"
}
