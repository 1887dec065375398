#!/usr/bin/env bash
# Root file systems of other Debian releases, in which the desktop sessions,
# the build and the newcomer's set-up run with that release's packages:
# Debian 13 "trixie" (with its security updates) and Debian testing "forky",
# made from Debian's packages with mmdebstrap and cached between runs.
#
#   root.sh ensure RELEASE                 builds the root unless it is cached
#   root.sh run [--layer run|test] RELEASE COMMAND [ARG...]
#                                          runs COMMAND in the root (test layer
#                                          by default), in the checkout's folder
#   root.sh info RELEASE                   prints what the root holds: its
#                                          folder, release and key packages
#
# A root is made of two layers, each made by the project's own set-up script
# (copied in with package.json, so `npm ci` runs too):
#   run   mmdebstrap's apt variant, then `scripts/setup.sh run`: exactly
#         what a user installs before `scripts/run.sh`
#   test  over run: `scripts/setup.sh test` and the sessions' own extras
#         (packages.txt beside this script)
# Both live under /var/cache/petalune-roots/<release>-<key>, where the key
# is a hash of this script, packages.txt, setup.sh and the npm files: a
# change to any of them builds new roots, and the older ones of that
# release are removed once nothing runs in them.
#
# A command runs as root in private mount and PID namespaces, on an overlay
# whose upper layer is a tmpfs: what it installs or writes in the root is
# gone when it ends, and so is every process it started (the namespace's
# first process ends them all). Bound in: /proc (the namespace's own),
# /sys, /dev with /dev/pts and /dev/shm, a fresh /tmp with /tmp/.X11-unix
# at mode 1777 (mutter starts no XWayland without it), a fresh /run, and the
# checkout at the same path, writable. A compiler cache per release lives
# beside the roots. Environment: PATH, HOME=/root, LANG=C.UTF-8, and CI,
# JOBS, TERM and every PETALUNE_* variable of the caller.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
checkout=$(cd "$here/../../.." && pwd)
cache=${PETALUNE_ROOTS_CACHE:-/var/cache/petalune-roots}
mirror=http://deb.debian.org

usage() {
  sed -n '8,14p' "$0" >&2
  exit 2
}

# The releases: the suites listed as a user's sources.list has them.
sources_of() {
  case "$1" in
    trixie) printf '%s\n' "deb $mirror/debian trixie main" "deb $mirror/debian trixie-updates main" \
      "deb $mirror/debian-security trixie-security main" ;;
    forky) printf '%s\n' "deb $mirror/debian forky main" ;;
    *) echo "root.sh: unknown release $1 (trixie or forky)" >&2; exit 2 ;;
  esac
}

key_of() {
  cat "$0" "$here/packages.txt" "$checkout/scripts/setup.sh" "$checkout/package.json" \
    "$checkout/package-lock.json" | { cat; echo "$1"; } | sha256sum | cut -c1-16
}

# Runs a command inside a root folder that is mounted at $mnt/root by
# mount_root (given as a shell snippet), in fresh namespaces.
#   enter MOUNT_SNIPPET COMMAND...
enter() {
  local mount_snippet=$1
  shift
  local pass=(PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8
    "CCACHE_DIR=/var/cache/petalune-ccache" "CCACHE_BASEDIR=$checkout"
    NODE_EXTRA_CA_CERTS=/etc/ssl/certs/ca-certificates.crt)
  local name
  for name in CI JOBS TERM $(compgen -v PETALUNE_ || true); do
    [ -n "${!name+set}" ] && pass+=("$name=${!name}")
  done
  mkdir -p "$cache/mnt"
  # The mount point is shared by every run, each in its own mount namespace.
  unshare --mount --pid --fork --kill-child=SIGKILL --propagation private \
    bash -c '
      set -euo pipefail
      cache=$1 checkout=$2 ccache=$3 mount_snippet=$4
      shift 4
      mnt=$cache/mnt
      mount -t tmpfs -o mode=0755 petalune-root "$mnt"
      mkdir "$mnt/root" "$mnt/upper" "$mnt/work"
      eval "$mount_snippet"
      r=$mnt/root
      mount -t proc proc "$r/proc"
      mount --rbind /sys "$r/sys"
      mount --rbind /dev "$r/dev"
      mount -t tmpfs -o mode=1777 petalune-tmp "$r/tmp"
      mkdir -m 1777 "$r/tmp/.X11-unix"
      mount -t tmpfs -o mode=0755 petalune-run "$r/run"
      mkdir -p "$r/run/lock" "$r$checkout" "$r/var/cache/petalune-ccache"
      mount --bind "$checkout" "$r$checkout"
      mkdir -p "$ccache"
      mount --bind "$ccache" "$r/var/cache/petalune-ccache"
      # The machine'"'"'s own name servers and certificate authorities (a proxy
      # that npm'"'"'s registry is reached through may sign with its own).
      [ -e "$r/etc/resolv.conf" ] || touch "$r/etc/resolv.conf"
      mount --bind /etc/resolv.conf "$r/etc/resolv.conf"
      if [ -f /etc/ssl/certs/ca-certificates.crt ] && [ -f "$r/etc/ssl/certs/ca-certificates.crt" ]; then
        mount --bind -o ro /etc/ssl/certs/ca-certificates.crt "$r/etc/ssl/certs/ca-certificates.crt"
      fi
      # This shell stays the namespace'"'"'s first process: it reaps the orphans a
      # session leaves, and when it ends, everything in the namespace ends.
      chroot "$r" /usr/bin/env -i "$@" &
      wait $!
    ' root-namespace "$cache" "$checkout" "$cache/ccache/$release" "$mount_snippet" \
    "${pass[@]}" sh -c 'cd "$0" && exec "$@"' "$checkout" "$@"
}

# Mount snippets (run by enter's shell, with $mnt set).
bind_folder() { printf 'mount --bind %q "$mnt/root"' "$1"; }
overlay_of() {
  # $1: lower folders, upper first, colon-separated; $2 and $3: the upper
  # folder and its work folder (by default a tmpfs of the run's own).
  if [ "$#" -eq 1 ]; then
    printf 'mount -t overlay overlay -o lowerdir=%q,upperdir="$mnt/upper",workdir="$mnt/work" "$mnt/root"' "$1"
  else
    printf 'mount -t overlay overlay -o lowerdir=%q,upperdir=%q,workdir=%q "$mnt/root"' "$1" "$2" "$3"
  fi
}

build_root() {
  local part=$1
  rm -rf "$part"
  mkdir -p "$part"
  local sources
  mapfile -t sources < <(sources_of "$release")
  # dpkg without fsync, documentation or translations, and no man-db index:
  # unpacking and configuring over a thousand packages is what takes the
  # time, not fetching them.
  local options=(--variant=apt --include=ca-certificates --dpkgopt=force-unsafe-io
    --dpkgopt='path-exclude=/usr/share/man/*' --dpkgopt='path-exclude=/usr/share/doc/*'
    --dpkgopt='path-include=/usr/share/doc/*/copyright' --dpkgopt='path-exclude=/usr/share/locale/*'
    --dpkgopt='path-exclude=/usr/share/info/*'
    --essential-hook='echo "man-db man-db/auto-update boolean false" | chroot "$1" debconf-set-selections')
  # Testing's Release file can be past its Valid-Until between uploads.
  [ "$release" = forky ] && options+=(--aptopt='Acquire::Check-Valid-Until "false"')
  echo "root.sh: building the $release root in $part" >&2
  SECONDS=0
  mmdebstrap "${options[@]}" "$release" "$part/run" "${sources[@]}" >&2
  # The project's set-up, as a newcomer runs it, from a copy: the checkout
  # is not the root's business while it is built.
  mkdir -p "$part/run/root/newcomer/scripts"
  cp "$checkout/scripts/setup.sh" "$part/run/root/newcomer/scripts/"
  cp "$checkout/package.json" "$checkout/package-lock.json" "$part/run/root/newcomer/"
  enter "$(bind_folder "$part/run")" bash /root/newcomer/scripts/setup.sh run >&2
  enter "$(bind_folder "$part/run")" apt-get clean >&2
  echo "root.sh: the $release run layer took ${SECONDS} s" >&2
  mkdir "$part/test" "$part/test-work"
  local extras
  mapfile -t extras < <(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$here/packages.txt" | tr -s ' \t' '\n' | sed '/^$/d')
  enter "$(overlay_of "$part/run" "$part/test" "$part/test-work")" bash -c '
    set -e
    bash /root/newcomer/scripts/setup.sh test
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "$@"
    apt-get clean
    rm -rf /root/newcomer/node_modules' extras "${extras[@]}" >&2
  rm -rf "$part/test-work"
  echo "root.sh: the $release root took ${SECONDS} s" >&2
  date -u +%FT%TZ >"$part/built"
}

# Makes sure the current root of $release exists and holds its use lock
# (shared) on descriptor 9 for as long as this script runs.
ensure() {
  sources_of "$release" >/dev/null
  mkdir -p "$cache"
  local key dir
  key=$(key_of "$release")
  dir=$cache/$release-$key
  exec 8>"$cache/$release.lock"
  flock 8
  if [ ! -f "$dir/built" ]; then
    build_root "$dir.part"
    touch "$dir.part/in-use"
    rm -rf "$dir"
    mv "$dir.part" "$dir"
  fi
  exec 9<"$dir/in-use"
  flock -s 9
  # Older roots of this release (and a build that was cut short) go once no
  # run holds them.
  local old
  for old in "$cache/$release"-*; do
    [ -d "$old" ] && [ "$old" != "$dir" ] || continue
    if [ -f "$old/in-use" ] && ! flock -nx "$old/in-use" true; then continue; fi
    echo "root.sh: removing the older root $old" >&2
    rm -rf "$old"
  done
  exec 8>&-
  root_dir=$dir
}

[ "$#" -ge 2 ] || usage
command=$1
shift
layer=test
if [ "$command" = run ] && [ "$1" = --layer ]; then
  layer=$2
  shift 2
fi
release=$1
shift
case "$command" in
  ensure)
    ensure
    ;;
  run)
    [ "$#" -ge 1 ] || usage
    ensure
    case "$layer" in
      run) lower=$root_dir/run ;;
      test) lower=$root_dir/test:$root_dir/run ;;
      *) usage ;;
    esac
    enter "$(overlay_of "$lower")" "$@"
    ;;
  info)
    ensure
    echo "folder: $root_dir"
    enter "$(overlay_of "$root_dir/test:$root_dir/run")" sh -c '
      . /etc/os-release; echo "release: $PRETTY_NAME"
      dpkg-query -W -f "\${Package} \${Version}\n" gcc libwebkit2gtk-4.1-0 libgtk-layer-shell0 kwin-wayland sway gnome-shell nodejs 2>/dev/null'
    ;;
  *) usage ;;
esac
