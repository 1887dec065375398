# What a root holds and how it is made (sourced by root.sh, which caches a
# root under a hash of this file, packages.txt, scripts/setup.sh and the npm
# files: a change to any of them makes new roots).
#
# Two layers, each made by the project's own set-up script (copied in with
# package.json, so `npm ci` runs as well):
#   run   mmdebstrap's apt variant, then `scripts/setup.sh run`: what a user
#         installs before `scripts/run.sh`; and ccache, which
#         scripts/build.sh uses where it is installed
#   test  over run: `scripts/setup.sh test` and the sessions' own extras
#         (packages.txt)

mirror=http://deb.debian.org

# The releases, with the suites a user's sources.list names.
sources_of() {
  case "$1" in
    trixie) printf '%s\n' "deb $mirror/debian trixie main" "deb $mirror/debian trixie-updates main" \
      "deb $mirror/debian-security trixie-security main" ;;
    forky) printf '%s\n' "deb $mirror/debian forky main" ;;
    *) echo "root.sh: unknown release $1 (trixie or forky)" >&2; exit 2 ;;
  esac
}

# make_root RELEASE FOLDER: both layers, in FOLDER/run and FOLDER/test.
make_root() {
  local release=$1 part=$2 sources extras
  mapfile -t sources < <(sources_of "$release")
  # dpkg without fsync, documentation or translations, and no man-db index:
  # unpacking and configuring over a thousand packages is what takes the
  # time, not fetching them.
  # The apt variant has unshare but no mount, which root.sh and the GNOME
  # session's private mount namespace need.
  local options=(--variant=apt --include=ca-certificates,mount --dpkgopt=force-unsafe-io
    --dpkgopt='path-exclude=/usr/share/man/*' --dpkgopt='path-exclude=/usr/share/doc/*'
    --dpkgopt='path-include=/usr/share/doc/*/copyright' --dpkgopt='path-exclude=/usr/share/locale/*'
    --dpkgopt='path-exclude=/usr/share/info/*'
    --essential-hook='echo "man-db man-db/auto-update boolean false" | chroot "$1" debconf-set-selections')
  # Testing's Release file can be past its Valid-Until between uploads.
  [ "$release" = forky ] && options+=(--aptopt='Acquire::Check-Valid-Until "false"')
  echo "root.sh: making the $release root in $part" >&2
  SECONDS=0
  mmdebstrap "${options[@]}" "$release" "$part/run" "${sources[@]}" >&2
  # The project's set-up as a newcomer runs it, from a copy: the checkout is
  # none of the root's business while it is made.
  mkdir -p "$part/run/root/newcomer/scripts"
  cp "$checkout/scripts/setup.sh" "$part/run/root/newcomer/scripts/"
  cp "$checkout/package.json" "$checkout/package-lock.json" "$part/run/root/newcomer/"
  enter "$(bind_folder "$part/run")" bash -c '
    set -e
    bash /root/newcomer/scripts/setup.sh run
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends ccache
    apt-get clean' >&2
  echo "root.sh: the $release run layer took ${SECONDS} s" >&2
  mkdir "$part/test" "$part/test-work"
  mapfile -t extras < <(sed -e 's/#.*//' "$here/packages.txt" | tr -s ' \t' '\n' | sed '/^$/d')
  enter "$(overlay_of "$part/run" "$part/test" "$part/test-work")" bash -c '
    set -e
    bash /root/newcomer/scripts/setup.sh test
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "$@"
    apt-get clean
    rm -rf /root/newcomer/node_modules' extras "${extras[@]}" >&2
  rm -rf "$part/test-work"
  echo "root.sh: the $release root took ${SECONDS} s" >&2
}
