#!/usr/bin/env bash
# Root file systems of other Debian releases, in which the desktop sessions,
# the build and the newcomer's set-up run with that release's packages:
# Debian 13 "trixie" (with its security updates) and Debian testing "forky",
# made from Debian's packages with mmdebstrap (make-root.sh says how) and
# cached between runs.
#
#   root.sh ensure RELEASE          makes the root unless it is cached
#   root.sh run [--layer run|test] RELEASE COMMAND [ARG...]
#                                   runs COMMAND in the root (its test layer
#                                   unless told), in the checkout's folder
#   root.sh info RELEASE            the root's folder, release and versions
#
# Roots live under /var/cache/petalune-roots/<release>-<key> (or
# $PETALUNE_ROOTS_CACHE); a root whose key is no longer current is removed
# once nothing runs in it.
#
# A command runs as root in private mount and PID namespaces, with the root as
# the namespace's own root, on an overlay
# whose upper layer is a tmpfs: what it installs or writes in the root is gone
# when it ends, and so is every process it started (the namespace's first
# process ends them all). Bound in: /proc (the namespace's own), /sys, /dev
# with /dev/pts and /dev/shm, a fresh /tmp with /tmp/.X11-unix at mode 1777
# (mutter starts no XWayland without it), a fresh /run, the machine's name
# servers and certificate authorities, and the checkout at the same path,
# writable. A compiler cache per release lives beside the roots. Environment:
# PATH, HOME=/root, LANG=C.UTF-8, CI, JOBS, TERM and every PETALUNE_* of the
# caller, and PETALUNE_THROWAWAY_ROOT=<release>: tests may install packages.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
checkout=$(cd "$here/../../.." && pwd)
cache=${PETALUNE_ROOTS_CACHE:-/var/cache/petalune-roots}
# shellcheck source=make-root.sh
. "$here/make-root.sh"

usage() {
  sed -n '8,13p' "$0" >&2
  exit 2
}

key_of() {
  { cat "$here/make-root.sh" "$here/packages.txt" "$checkout/scripts/setup.sh" "$checkout/package.json" \
    "$checkout/package-lock.json"; echo "$1"; } | sha256sum | cut -c1-16
}

# Runs a command in fresh namespaces, inside a root folder that the given
# shell snippet mounts at "$mnt/root".
#   enter MOUNT_SNIPPET COMMAND...
enter() {
  local mount_snippet=$1
  shift
  local pass=(PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8
    CCACHE_DIR=/var/cache/petalune-ccache "CCACHE_BASEDIR=$checkout"
    NODE_EXTRA_CA_CERTS=/etc/ssl/certs/ca-certificates.crt)
  local name
  for name in CI JOBS TERM $(compgen -v PETALUNE_ || true); do
    [ -n "${!name+set}" ] && pass+=("$name=${!name}")
  done
  mkdir -p "$cache/mnt" "$cache/ccache/$release"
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
      mount --bind "$ccache" "$r/var/cache/petalune-ccache"
      # The machine'"'"'s own name servers and certificate authorities (npm'"'"'s
      # registry may be reached through a proxy that signs with its own).
      [ -e "$r/etc/resolv.conf" ] || touch "$r/etc/resolv.conf"
      mount --bind /etc/resolv.conf "$r/etc/resolv.conf"
      if [ -f /etc/ssl/certs/ca-certificates.crt ] && [ -f "$r/etc/ssl/certs/ca-certificates.crt" ]; then
        mount --bind -o ro /etc/ssl/certs/ca-certificates.crt "$r/etc/ssl/certs/ca-certificates.crt"
      fi
      # The root becomes the namespace'"'"'s own root (pivot_root, not chroot: a
      # chrooted process may not make user namespaces, which bwrap, and so
      # the image loaders GTK sandboxes with it, need).
      cd "$r"
      mkdir -p .host
      pivot_root . .host
      cd /
      umount -l /.host
      rmdir /.host
      # This shell stays the namespace'"'"'s first process: it reaps the orphans a
      # session leaves, and when it ends, everything in the namespace ends.
      /usr/bin/env -i "$@" &
      wait $!
    ' root-namespace "$cache" "$checkout" "$cache/ccache/$release" "$mount_snippet" \
    "${pass[@]}" sh -c 'cd "$0" && exec "$@"' "$checkout" "$@"
}

# Mount snippets for enter.
bind_folder() { printf 'mount --bind %q "$mnt/root"' "$1"; }
overlay_of() {
  # $1: the lower folders, top first, colon-separated; $2 and $3: the upper
  # folder and its work folder (by default a tmpfs of the run's own).
  if [ "$#" -eq 1 ]; then
    printf 'mount -t overlay overlay -o lowerdir=%q,upperdir="$mnt/upper",workdir="$mnt/work" "$mnt/root"' "$1"
  else
    printf 'mount -t overlay overlay -o lowerdir=%q,upperdir=%q,workdir=%q "$mnt/root"' "$1" "$2" "$3"
  fi
}

# Makes sure the current root of $release exists and takes its use lock
# (shared) on descriptor 9 for as long as this script and what it runs live.
ensure() {
  sources_of "$release" >/dev/null
  mkdir -p "$cache"
  local dir
  dir=$cache/$release-$(key_of "$release")
  exec 8>"$cache/$release.lock"
  flock 8
  if [ ! -f "$dir/in-use" ]; then
    rm -rf "$dir.part"
    mkdir -p "$dir.part"
    make_root "$release" "$dir.part"
    touch "$dir.part/in-use"
    mv "$dir.part" "$dir"
  fi
  exec 9<"$dir/in-use"
  flock -s 9
  # Older roots of this release, and a making that was cut short, go once
  # no run holds them.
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
    export PETALUNE_THROWAWAY_ROOT=$release
    enter "$(overlay_of "$lower")" "$@"
    ;;
  info)
    ensure
    echo "folder: $root_dir"
    enter "$(overlay_of "$root_dir/test:$root_dir/run")" sh -c '
      . /etc/os-release; echo "release: $PRETTY_NAME"
      dpkg-query -W -f "\${Package} \${Version}\n" gcc libwebkit2gtk-4.1-0 libgtk-layer-shell0 kwin-wayland \
        sway gnome-shell nodejs 2>/dev/null'
    ;;
  *) usage ;;
esac
