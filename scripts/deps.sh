# Debian packages the build, the tests and the program need; sourced by scripts/test and scripts/run.
ROSTELLE_PACKAGES="cmake ninja-build g++ clang libclang-rt-14-dev libgtest-dev libgmock-dev
  libbenchmark-dev qt6-base-dev qt6-qpa-plugins libgl-dev fonts-dejavu-core
  libicu-dev python3 python3-dbf python3-dbfread python3-vobject strace poppler-utils cups-ipp-utils glabels-data dbus-daemon
  libcups2-dev libzint-dev zlib1g-dev xvfb openbox xdotool x11-utils imagemagick"

install_deps() {
  local missing=""
  for p in $ROSTELLE_PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing="$missing $p"
  done
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" = 0 ]; then
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing
  else
    echo "Please install these Debian packages first (as root):" >&2
    echo "  apt-get install$missing" >&2
    exit 1
  fi
}
