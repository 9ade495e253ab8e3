# ensure_packages PKG...: installs the Debian packages that are not installed yet.
ensure_packages() {
  local missing=()
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "need root or sudo to install: ${missing[*]}" >&2; return 1; }
    sudo="sudo"
  fi
  echo "installing: ${missing[*]}"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  if ! $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null; then
    # INN's set-up refuses a host whose name has no domain (a CI machine's
    # often has none); the tests run private instances with their own
    # inn.conf, so the system's only needs a domain to finish installing.
    [ -f /etc/news/inn.conf ] || return 1
    echo "giving /etc/news/inn.conf a domain so that inn2 installs"
    $sudo sed -i 's/^#* *domain:.*/domain:                      zt.home.arpa/' /etc/news/inn.conf
    grep -q '^domain:' /etc/news/inn.conf || echo 'domain:                      zt.home.arpa' | $sudo tee -a /etc/news/inn.conf >/dev/null
    $sudo env DEBIAN_FRONTEND=noninteractive dpkg --configure -a
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fi
}

# unpack_packages DIR PKG...: the Debian packages downloaded (apt-get
# download) and unpacked (dpkg -x) into DIR/PKG, once; for servers that
# conflict with an installed one as packages (sn and leafnode with inn2)
# and that the tests run from there.
unpack_packages() {
  local dir=$1 p
  shift
  mkdir -p "$dir/debs"
  for p in "$@"; do
    [ -e "$dir/$p/.unpacked" ] && continue
    rm -rf "$dir/$p"
    ( cd "$dir/debs" && rm -f "${p}"_*.deb && apt-get download -q "$p" >/dev/null 2>&1 ) ||
      { echo "cannot download the package $p (the tests that need it skip)" >&2; continue; }
    dpkg -x "$dir/debs/${p}"_*.deb "$dir/$p" && touch "$dir/$p/.unpacked"
  done
}
