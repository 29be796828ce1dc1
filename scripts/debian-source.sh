#!/usr/bin/env bash
# Makes the Debian source package of the tree as it stands, in OUT: a copy of
# the tree's files (OUT/morvalen-VERSION; in a checkout, the files in git's
# index, as the work tree holds them now, and nothing else that lies there:
# an untracked file is left out, and named), the upstream tarball of that copy
# without debian/ (morvalen_VERSION.orig.tar.gz, the same bytes from every
# build: names sorted, owner root, every time the changelog's, the modes
# git gives, whatever the umask of the checkout), and the
# source package (morvalen_VERSION-REVISION.dsc, format 3.0 (quilt)). OUT is
# emptied first. Prints the .dsc's path.
#   debian-source.sh OUT
set -euo pipefail
if [ $# -ne 1 ]; then
    echo "usage: debian-source.sh OUT" >&2
    exit 2
fi
out="$(realpath -m "$1")"
cd "$(dirname "$0")/.."
umask 022
export SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-$(dpkg-parsechangelog -l debian/changelog -S Timestamp)}"

version="$(bash scripts/version.sh)"
debian_version="$(dpkg-parsechangelog -l debian/changelog -S Version)"
if [ "${debian_version%-*}" != "$version" ]; then
    echo "debian-source: debian/changelog says $debian_version, the project is $version" >&2
    exit 1
fi

rm -rf --one-file-system "$out"
mkdir -p "$out/morvalen-$version"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    # What git's index holds, as the work tree holds it: a file added but
    # not yet committed is in, a deleted one is not, and one never added (an
    # example saved in the tree, say) is not either.
    git ls-files -z --others --exclude-standard | tr '\0' '\n' | sed 's/^/debian-source: left out, untracked: /' >&2
    git ls-files -z --cached |
        while IFS= read -r -d '' file; do
            if [ -e "$file" ] || [ -L "$file" ]; then printf '%s\0' "$file"; fi
        done | sort -zu | xargs -0 cp --parents -t "$out/morvalen-$version"
else
    tar --exclude=./build --exclude=./.git -cf - . | tar -xf - -C "$out/morvalen-$version"
fi
# A checkout made under umask 077 holds files only their owner reads: the
# copy has the modes git records, 0644 and 0755, whoever made it.
chmod -R u+rwX,go=rX "$out/morvalen-$version"
tar -C "$out" --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$SOURCE_DATE_EPOCH" \
    --exclude="morvalen-$version/debian" -cf - "morvalen-$version" | gzip -n -9 >"$out/morvalen_$version.orig.tar.gz"
(cd "$out" && dpkg-source -b "morvalen-$version" >source.log 2>&1) || {
    cat "$out/source.log" >&2
    exit 1
}
echo "$out/morvalen_$debian_version.dsc"
