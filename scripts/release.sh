#!/usr/bin/env bash
# Makes every artefact of a version from a clean checkout of its tag, and
# their checksums and signatures:
#   release.sh [--gpg-key KEY] [--authenticode CERT.pem KEY.pem] [--timestamp URL] [TAG]
# TAG is vVERSION of the tree's version unless given. Into build/release/VERSION/:
#   morvalen_VERSION.orig.tar.gz          the source tarball (git's tracked files,
#                                         without debian/)
#   morvalen_VERSION-N.dsc, .debian.tar.xz, the Debian source package, the
#   *.deb, morvalen_VERSION-N_ARCH.buildinfo  binary packages and their build record
#   morvalen-VERSION-win32.zip, -win64.zip, -arm64.zip   the Windows SDKs
#   SHA256SUMS                            the SHA-256 of each file above
# With --gpg-key, the OpenPGP detached signatures SHA256SUMS.asc and
# morvalen_VERSION.orig.tar.gz.asc, made by gpg with that key (GNUPGHOME as
# gpg takes it), and the key's public part as signing-key.asc: the tag's
# debian/upstream/signing-key.asc, which must hold that key, or release.sh
# stops before it makes anything, so that what it signs with and what the
# tree publishes cannot drift apart. With --authenticode, every DLL and .exe in the zips is
# signed with that certificate, which must be issued to the licence's holder
# (its common name), and key by osslsigncode, at the changelog's
# time; a signed file differs from the unsigned one only in its signature,
# the header fields that point at it and its checksum. With --timestamp,
# each of those signatures also carries a timestamp from the RFC 3161
# time-stamping authority at URL, which keeps it valid after the certificate
# expires; without it, release.sh says that it made none. Without a key, it
# says what it did not sign.
#
# The tag is cloned into build/release/checkout-VERSION/, where
# scripts/package.sh builds it, so that no file of this tree but the tag's
# own commits reaches an artefact; a later run of the same tag builds on in
# that clone.
set -euo pipefail
cd "$(dirname "$0")/.."
# The same bytes whoever cuts it: the clone's files and what is published
# are readable by everyone whatever the caller's umask, and every time a
# file records is in UTC, not the caller's zone.
umask 022
export TZ=UTC
usage() {
    echo "usage: release.sh [--gpg-key KEY] [--authenticode CERT.pem KEY.pem] [--timestamp URL] [TAG]" >&2
    exit 2
}
gpg_key=""
cert=""
cert_key=""
tag=""
tsa=()
while [ $# -gt 0 ]; do
    case "$1" in
    --gpg-key) [ $# -ge 2 ] || usage; gpg_key="$2"; shift 2 ;;
    --authenticode) [ $# -ge 3 ] || usage; cert="$(realpath -- "$2")"; cert_key="$(realpath -- "$3")"; shift 3 ;;
    --timestamp) [ $# -ge 2 ] || usage; tsa=("$2"); shift 2 ;;
    -*) usage ;;
    *) [ -z "$tag" ] || usage; tag="$1"; shift ;;
    esac
done
tag="${tag:-v$(bash scripts/version.sh)}"
commit="$(git rev-parse --verify --quiet "refs/tags/$tag^{commit}")" || {
    echo "release: no tag $tag in this repository (git tag -l lists them)" >&2
    exit 1
}
version="$(bash scripts/version.sh "$commit")"
if [ "$tag" != "v$version" ]; then
    echo "release: tag $tag is of a tree whose version is $version" >&2
    exit 1
fi

if [ -n "$gpg_key" ]; then
    published="$(git show "$commit:debian/upstream/signing-key.asc" 2>/dev/null |
        gpg --batch --with-colons --show-keys 2>/dev/null | awk -F: '$1 == "fpr" { print $10 }')"
    signing="$(gpg --batch --with-colons --list-secret-keys -- "$gpg_key" 2>/dev/null |
        awk -F: '$1 == "fpr" { print $10; exit }')"
    if [ -z "$signing" ] || ! grep -qxF "$signing" <<<"$published"; then
        echo "release: the key $gpg_key (${signing:-no secret key}) is not the one that $tag publishes in" \
            "debian/upstream/signing-key.asc (${published:-none}): publish its public part there first" >&2
        exit 1
    fi
fi

# Whose the Authenticode signatures say they are: the certificate names the
# licence's holder, as the zips' README.txt tells users to expect.
if [ -n "$cert" ]; then
    holder="$(git show "$commit:LICENSE" | sed -n 's/^Copyright (c) [0-9]* //p' | head -1)"
    subject="$(openssl x509 -noout -subject -nameopt multiline -in "$cert" | sed -n 's/^ *commonName *= //p')"
    if [ "$subject" != "$holder" ]; then
        echo "release: the certificate $cert is issued to '${subject:-no common name}', not to '$holder'," \
            "whom README.txt names as the signer" >&2
        exit 1
    fi
fi

checkout="$PWD/build/release/checkout-$version"
out="$PWD/build/release/$version"
if [ -d "$checkout/.git" ] && [ "$(git -C "$checkout" rev-parse HEAD)" = "$commit" ] \
        && [ -z "$(git -C "$checkout" status --porcelain)" ]; then
    echo "release: building on in $checkout, a clean checkout of $tag"
else
    rm -rf --one-file-system "$checkout"
    mkdir -p "$(dirname "$checkout")"
    git clone --quiet --no-checkout --no-hardlinks "$PWD" "$checkout"
    git -C "$checkout" -c advice.detachedHead=false checkout --quiet "$commit"
    echo "release: $tag checked out in $checkout"
fi
# What the packaging says goes to its log; where it fails (lintian, say),
# its end is shown.
(cd "$checkout" && bash scripts/package.sh >"$checkout.package.log" 2>&1) || {
    tail -20 "$checkout.package.log" >&2
    echo "release: scripts/package.sh failed in $checkout; its log: $checkout.package.log" >&2
    exit 1
}

rm -rf --one-file-system "$out"
mkdir -p "$out"
epoch="$(dpkg-parsechangelog -l "$checkout/debian/changelog" -S Timestamp)"
debian_version="$(dpkg-parsechangelog -l "$checkout/debian/changelog" -S Version)"
deb="$checkout/build/deb"
cp "$deb/morvalen_$version.orig.tar.gz" "$deb/morvalen_$debian_version.dsc" \
    "$deb/morvalen_$debian_version.debian.tar.xz" "$deb"/*.deb "$deb"/morvalen_"$debian_version"_*.buildinfo "$out/"
zips=("$checkout"/build/*/package/morvalen-"$version"-*.zip)
not_signed=()
if [ -n "$cert" ]; then
    for zip in "${zips[@]}"; do
        python3 scripts/sign_zip.py "$zip" "$out/$(basename "$zip")" "$cert" "$cert_key" "$epoch" "${tsa[@]}"
    done
    echo "release: signed every DLL and .exe in the zips with $(openssl x509 -noout -subject -in "$cert")"
    if [ "${#tsa[@]}" -gt 0 ]; then
        echo "release: each Authenticode signature is timestamped by ${tsa[0]}"
    else
        echo "release: no timestamp (no --timestamp): the Authenticode signatures stop being valid when the certificate expires"
    fi
else
    cp "${zips[@]}" "$out/"
    not_signed+=("the DLLs and .exe files in the zips (no --authenticode)")
fi

(cd "$out" && find . -maxdepth 1 -type f -printf '%f\n' | LC_ALL=C sort | xargs sha256sum >../SHA256SUMS.part)
mv "$out/../SHA256SUMS.part" "$out/SHA256SUMS"
if [ -n "$gpg_key" ]; then
    for file in SHA256SUMS "morvalen_$version.orig.tar.gz"; do
        gpg --batch --yes --quiet --local-user "$gpg_key" --armor --detach-sign --output "$out/$file.asc" "$out/$file"
    done
    cp "$checkout/debian/upstream/signing-key.asc" "$out/signing-key.asc"
    echo "release: signed SHA256SUMS and morvalen_$version.orig.tar.gz with OpenPGP key $gpg_key"
else
    not_signed+=("SHA256SUMS and morvalen_$version.orig.tar.gz (no --gpg-key)")
fi
for what in "${not_signed[@]}"; do
    echo "release: not signed: $what"
done
echo "release: $tag in $out: $(find "$out" -maxdepth 1 -type f | wc -l) files"
