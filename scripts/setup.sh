#!/usr/bin/env bash
# Sets the machine up for a part of the project, from Debian's archive:
#   setup.sh demo   what the native demo host needs: a compiler and CMake
#   setup.sh        what building and testing every target needs: the
#                   packages; and, as root, root's subordinate id range for
#                   sbuild's unshare mode where root has none, qemu's
#                   handler for each architecture that Debian's builders
#                   build the release for (scripts/debian-architectures.sh)
#                   enabled as its package registers it, sbuild's build
#                   tarball, autopkgtest's minimal testbed and the emulated
#                   arm64 root with Wine (made once each, then kept)
# Idempotent: when everything is present it only checks and returns. What it
# leaves on the machine, and how to take it away: HACKING.md.
set -euo pipefail

demo=(cmake ninja-build make g++)
native=("${demo[@]}" g++-multilib clang llvm lld mold libgtest-dev googletest libbenchmark-dev pkg-config
        valgrind cppcheck clang-format-19 clang-tidy-19 python3 file dpkg-dev abigail-tools g++-mingw-w64-i686
        g++-mingw-w64-x86-64-posix)
# curl: the cross builds ask the package registry for their C library first.
packaging=(build-essential debhelper lintian man-db sbuild autopkgtest uidmap iproute2 curl)
# mount, which the ARM64 runner calls and a minimal Debian 13 root lacks.
windows=(clang-19 lld-19 wine wine64 mmdebstrap mount qemu-user-static binfmt-support)
windows_i386=(wine32:i386)
# A release's checksums and signatures, their test's throwaway key and
# certificate, and uscan, which fetches a release as Debian does.
release=(gpg gpg-agent gpgv openssl osslsigncode devscripts)

updated=no
update() {
    if [ "$updated" = no ] && [ "$(id -u)" -eq 0 ]; then
        apt-get update -qq
        updated=yes
    fi
}

# The sanitizer and fuzzer runtime of the release's default clang, which that
# clang only recommends: libclang-rt-N-dev for the clang-N that the package
# clang depends on, as the installed package or else the archive says.
clang_runtime() {
    local depends
    depends=$(dpkg-query -W -f='${Depends}' clang 2>/dev/null) \
        || depends=$(apt-cache show --no-all-versions clang 2>/dev/null | sed -n 's/^Depends: //p')
    if [[ ! $depends =~ (^|[ ,])clang-([0-9]+) ]]; then
        update
        depends=$(apt-cache show --no-all-versions clang 2>/dev/null | sed -n 's/^Depends: //p')
    fi
    if [[ ! $depends =~ (^|[ ,])clang-([0-9]+) ]]; then
        echo "setup: apt names no clang-N that the package clang depends on" >&2
        exit 1
    fi
    echo "libclang-rt-${BASH_REMATCH[2]}-dev"
}

# Two trees' first runs set the machine up at once: as root, one sets it up
# while the other waits, then finds it done.
if [ "$(id -u)" -eq 0 ]; then
    exec 9>/var/lib/morvalen-setup.lock
    flock 9
fi
# What the part wants. Some names depend on what the archive holds, so it is
# chosen again once apt's lists are fetched: a root whose lists are stale
# must not want a package on its second run that it did not on its first.
choose() {
    case "${1:-all}" in
        demo) wanted=("${demo[@]}") ;;
        all)
            local chosen=("${native[@]}" "$(clang_runtime)")
            # gold, which Debian 13 ships apart from binutils; Debian 12's
            # binutils holds it, and binutils-gold is only a name it provides.
            if apt-cache show --no-all-versions binutils-gold 2>/dev/null | grep -qx 'Package: binutils-gold'; then
                chosen+=(binutils-gold)
            fi
            wanted=("${chosen[@]}" "${packaging[@]}" "${windows[@]}" "${windows_i386[@]}" "${release[@]}") ;;
        *) echo "usage: setup.sh [demo|all]" >&2; exit 2 ;;
    esac
}
choose "$@"

find_missing() {
    missing=()
    local p
    for p in "${wanted[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
}
find_missing

if [ ${#missing[@]} -gt 0 ] && [ "$(id -u)" -ne 0 ]; then
    echo "setup: missing packages: ${missing[*]}" >&2
    echo "setup: as root, run: bash $(realpath "$0") ${1:-all}" >&2
    exit 1
fi
if [ ${#missing[@]} -gt 0 ]; then
    if [[ " ${missing[*]} " == *":i386 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
        dpkg --add-architecture i386
    fi
    export DEBIAN_FRONTEND=noninteractive
    update
    choose "$@"
    find_missing
    echo "setup: installing ${missing[*]}"
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
[ "${1:-all}" = all ] || exit 0
# What the rest makes is root's; another user uses it as it is.
[ "$(id -u)" -eq 0 ] || exit 0

# sbuild and autopkgtest in unshare mode map the build root's ids onto a
# range of root's subordinate ids: one above every range given already.
for file in /etc/subuid /etc/subgid; do
    if ! grep -q '^root:' "$file" 2>/dev/null; then
        start=$(awk -F: 'BEGIN { top = 100000 } NF == 3 && $2 + $3 > top { top = $2 + $3 } END { print top }' \
            "$file" 2>/dev/null || echo 100000)
        range="$start-$((start + 65535))"
        if [ "$file" = /etc/subuid ]; then usermod --add-subuids "$range" root; else usermod --add-subgids "$range" root; fi
        echo "setup: gave root the subordinate range $range in $file"
    fi
done

# Debian's package registers qemu's handlers at install, where the kernel's
# binfmt_misc can be mounted: Debian 12's through binfmt-support
# (/usr/share/binfmts/qemu-NAME), Debian 13's through systemd-binfmt
# (/usr/lib/binfmt.d/qemu-NAME.conf, the line that the kernel's register
# file takes). A machine that started since, or a root that had none
# mounted then, enables them here by the same tool: aarch64 for the arm64
# Wine root, and one for each architecture that Debian's cross builds run
# the suite for. Only a root without systemd gets the line by hand.
architectures="$(bash "$(dirname "$0")/debian-architectures.sh" 2>/dev/null)" || {
    update
    architectures="$(bash "$(dirname "$0")/debian-architectures.sh")"
}
handlers=(aarch64)
while read -r _ handler; do
    [ "$handler" = - ] || handlers+=("$handler")
done <<<"$architectures"
binfmt=/proc/sys/fs/binfmt_misc
[ -e "$binfmt/register" ] || mount -t binfmt_misc binfmt_misc "$binfmt"
for handler in $(printf '%s\n' "${handlers[@]}" | sort -u); do
    if [ -e "$binfmt/qemu-$handler" ]; then
        continue
    elif [ -f "/usr/share/binfmts/qemu-$handler" ]; then
        update-binfmts --enable "qemu-$handler"
    elif [ -f "/usr/lib/binfmt.d/qemu-$handler.conf" ] && [ -x /usr/lib/systemd/systemd-binfmt ]; then
        /usr/lib/systemd/systemd-binfmt "/usr/lib/binfmt.d/qemu-$handler.conf"
    elif [ -f "/usr/lib/binfmt.d/qemu-$handler.conf" ]; then
        grep -v -E '^([#;]|$)' "/usr/lib/binfmt.d/qemu-$handler.conf" >"$binfmt/register"
    else
        echo "setup: no package here registers qemu's $handler handler (/usr/share/binfmts or /usr/lib/binfmt.d)" >&2
        exit 1
    fi
    echo "setup: enabled qemu's $handler handler"
done

# The folders of what is made once: root's own, and no link.
own_folder() {
    mkdir -p -m 0755 "$1"
    if [ -L "$1" ] || [ ! -d "$1" ] || [ "$(stat -c %u "$1")" != 0 ] || [ -n "$(find "$1" -maxdepth 0 -perm /022)" ]; then
        echo "setup: $1 is not a folder of root's own that only root can write; remove it" >&2
        exit 1
    fi
}
# Made beside its place, then moved there, so that an interrupted setup
# leaves nothing that a later one takes for made.
made_once() { # NAME PATH COMMAND...: runs COMMAND with PATH.partial in place of {}
    local name=$1 path=$2
    shift 2
    [ ! -e "$path" ] || return 0
    echo "setup: making $name in $path (once)"
    rm -rf --one-file-system "$path.partial"
    "${@//\{\}/$path.partial}" >"$path.log" 2>&1 </dev/null || {
        tail -20 "$path.log" >&2
        rm -rf --one-file-system "$path.partial"
        echo "setup: could not make $name; its log: $path.log" >&2
        exit 1
    }
    mv "$path.partial" "$path"
}

# sbuild's build root for this machine's release and architecture, and
# autopkgtest's minimal testbed, as Debian's builders and CI have them: from
# the release and its updates, without the security suite, which serves
# only some of the release's architectures (Debian 12's: amd64, arm64, armhf,
# i386 and ppc64el), so that a cross build's libc6 for any other is of the
# same version as the root's own, as Multi-Arch: same needs. A root's name
# changes with what goes into it (scripts/roots.sh names them).
dist="$(. /etc/os-release && echo "$VERSION_CODENAME")"
mirror="$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | grep -v -m1 security || true)"
[ -n "$mirror" ] || mirror="$(awk '$1 == "deb" && $2 !~ /security/ { print $2; exit }' /etc/apt/sources.list 2>/dev/null)"
[ -n "$mirror" ] || mirror=http://deb.debian.org/debian
build_root="$(bash "$(dirname "$0")/roots.sh" build)"
testbed="$(bash "$(dirname "$0")/roots.sh" testbed)"
arm64_root="$(bash "$(dirname "$0")/roots.sh" arm64-wine)"
own_folder "$(dirname "$build_root")"
made_once "sbuild's build root" "$build_root" \
    mmdebstrap --quiet --variant=buildd --include=ca-certificates,apt-utils --format=tar "$dist" {} \
        "deb $mirror $dist main" "deb $mirror $dist-updates main"
made_once "autopkgtest's minimal testbed" "$testbed" \
    mmdebstrap --quiet --variant=minbase --format=tar "$dist" {} \
        "deb $mirror $dist main" "deb $mirror $dist-updates main"

# Debian 12's arm64 Wine, which qemu runs through the machine's handler.
own_folder "$(dirname "$arm64_root")"
made_once "the arm64 Wine root" "$arm64_root" \
    mmdebstrap --quiet --mode=root --variant=apt --architectures=amd64,arm64 --include=wine64:arm64 bookworm {}
problems=$(dpkg --root="$arm64_root" --verify 2>&1 | head -3)
if [ -n "$problems" ]; then
    echo "setup: $arm64_root is damaged (dpkg --verify: $problems); remove it and run setup again" >&2
    exit 1
fi
