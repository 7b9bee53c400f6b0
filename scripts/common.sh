# Shared by run.sh and test.sh: install what is missing, then configure and build.
# Sourced, not run.

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${QNMS_BUILD_DIR:-$ROOT/build}"

QNMS_PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config lld
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-multimedia-dev qt6-webengine-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libssl-dev libcurl4-openssl-dev libmariadb-dev
  # Loaded at run time, so no build step asks for them: Qt's platform
  # (offscreen, xcb), image and multimedia plugins, the media plugins the
  # alarm sound player builds its pipeline from, and the database client
  # opened with dlopen.
  libqt6gui6 qt6-qpa-plugins libqt6svg6 libqt6multimedia6 libqt6printsupport6
  libgstreamer1.0-0 gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  gstreamer1.0-alsa gstreamer1.0-pulseaudio
  libmariadb3
  xvfb xauth imagemagick iproute2 util-linux
  python3-pyftpdlib mariadb-server
  # The report tests read the printed PDF back with pdftotext and pdfinfo.
  poppler-utils
)

install_missing() {
  local missing=()
  for p in "${QNMS_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Runs the command in a private network namespace. Root makes one directly;
# any other user maps itself to root in a new user namespace first.
exec_in_private_network() {
  local options=(--net --fork)
  if [ "$(id -u)" -ne 0 ]; then
    options=(--map-root-user --net --fork)
    if ! unshare --map-root-user --net true 2>/dev/null; then
      echo "A private network namespace needs root, or unprivileged user namespaces" >&2
      echo "(sysctl kernel.unprivileged_userns_clone=1 and user.max_user_namespaces > 0)." >&2
      exit 1
    fi
  fi
  exec unshare "${options[@]}" "$@"
}

build_all() {
  local jobs
  jobs="$(nproc)"
  cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
  cmake --build "$BUILD_DIR" -j "$jobs"
}
