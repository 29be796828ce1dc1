#!/usr/bin/env bash
# Cuts a release of the tree as it stands as HACKING's "Cutting a release"
# says, in a clone of its own, with a throwaway OpenPGP key and Authenticode
# certificate made here, and checks what a user checks. The clone takes the
# tree's tracked files as the work tree holds them (uncommitted changes
# included, as scripts/debian-source.sh takes them) and commits them as a
# commit of its own, so that the tag, the tarball and the signatures are of a
# commit, and the release is cut by the tree's own scripts:
# - the tag, signed with the key, verifies (git tag -v);
# - release.sh without keys says what it did not sign, and signs nothing;
# - signed without --timestamp, it says that it made no timestamp;
# - with them, every file is in SHA256SUMS and matches it (sha256sum -c),
#   both OpenPGP signatures verify with gpgv and a changed byte fails them,
#   and every DLL and .exe verifies with osslsigncode and differs from the
#   unsigned release only in its signature, and carries a timestamp from a
#   time-stamping authority of the test's own on the loopback address
#   (tsa.py);
# - uscan fetches the tarball by the clone's debian/watch, from the release
#   served on the loopback address (downloads.py), and verifies it against
#   debian/upstream/signing-key.asc, and refuses it against another key;
# - the source tarball holds git's files of the tag, without debian/, and
#   no untracked file of the checkout it was cut from;
# - cut under umask 077 and TZ=UTC-14, every published file is readable by
#   everyone, and the tarball, unsigned zips and .deb files have the bytes
#   of the ones this tree's own scripts/package.sh made at another path
#   (and the source package those of the cut under umask 022 in UTC);
# - the README's commands fail over a damaged SHA256SUMS;
# - release.sh refuses a certificate not issued to the licence's holder;
# - the next patch release, cut beside the rest in a clone of the clone,
#   keeps this one's interface
#   (tests/release/next_release.sh).
#   tests/release/release_test.sh        (from the top of the tree)
set -euo pipefail
tree="$PWD"
work="$(mktemp -d "${TMPDIR:-/tmp}/morvalen-release.XXXXXX")"
# gpg's agent keeps its socket in its home, whose path must be short.
export GNUPGHOME="$(mktemp -d /tmp/morvalen-gpg.XXXXXX)"
tsa_pid=""
downloads_pid=""
next_pid=""
# end PID SCRIPT: ends the server that this test started as PID, and nothing
# else: PID is checked to be that server still before it is signalled.
end() {
    if [ -n "$1" ] && grep -qF "$2" "/proc/$1/cmdline" 2>/dev/null; then
        kill "$1" 2>/dev/null || true
        wait "$1" 2>/dev/null || true
    fi
}
cleanup() {
    gpgconf --kill gpg-agent 2>/dev/null || true
    # The next release runs in a process group of its own: all of it ends.
    if [ -n "$next_pid" ] && grep -qF tests/release/next_release.sh "/proc/$next_pid/cmdline" 2>/dev/null; then
        kill -- "-$next_pid" 2>/dev/null || true
        wait "$next_pid" 2>/dev/null || true
    fi
    end "$tsa_pid" tests/release/tsa.py
    end "$downloads_pid" tests/release/downloads.py
    rm -rf --one-file-system "$work" "$GNUPGHOME"
}
trap cleanup EXIT
failed=0
fail() {
    echo "FAIL: $*"
    failed=$((failed + 1))
}

# The throwaway key and certificate.
gpg --batch --quiet --passphrase '' --quick-gen-key "morvalen release test <release-test@example.invalid>" \
    ed25519 sign 1d 2>/dev/null
key="$(gpg --batch --with-colons --list-keys 2>/dev/null | awk -F: '$1 == "fpr" { print $10; exit }')"
# Another key, which the tree does not publish: release.sh must refuse it.
gpg --batch --quiet --passphrase '' --quick-gen-key "not the release key <other@example.invalid>" \
    ed25519 sign 1d 2>/dev/null
other="$(gpg --batch --with-colons --list-keys other@example.invalid 2>/dev/null | awk -F: '$1 == "fpr" { print $10; exit }')"
# The certificate is issued to the licence's holder, whom the zips'
# README.txt names as the signer; release.sh must refuse one issued to
# anyone else.
holder="$(sed -n 's/^Copyright (c) [0-9]* //p' LICENSE | head -1)"
for who in authenticode:"$holder" stranger:"someone else"; do
    openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=${who#*:}" \
        -addext extendedKeyUsage=codeSigning -addext keyUsage=digitalSignature \
        -keyout "$work/${who%%:*}.key" -out "$work/${who%%:*}.pem" 2>/dev/null
done
# A time-stamping authority of its own on the loopback address: openssl ts
# answers each RFC 3161 request with a throwaway key and certificate.
mkdir "$work/tsa"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=morvalen release test TSA" \
    -addext extendedKeyUsage=critical,timeStamping -addext keyUsage=critical,digitalSignature,nonRepudiation \
    -keyout "$work/tsa/tsa.key" -out "$work/tsa/tsa.pem" 2>/dev/null
echo 01 >"$work/tsa/serial"
cat >"$work/tsa/tsa.cnf" <<EOF
[ tsa ]
default_tsa = tsa_config
[ tsa_config ]
serial = $work/tsa/serial
crypto_device = builtin
signer_cert = $work/tsa/tsa.pem
certs = $work/tsa/tsa.pem
signer_key = $work/tsa/tsa.key
signer_digest = sha256
default_policy = 1.2.3.4.1
digests = sha256, sha384, sha512
accuracy = secs:1
ordering = yes
tsa_name = yes
ess_cert_id_chain = no
ess_cert_id_alg = sha256
EOF
python3 "$tree/tests/release/tsa.py" "$work/tsa/port" "$work/tsa/tsa.cnf" </dev/null >"$work/tsa/log" 2>&1 &
tsa_pid=$!
for _ in $(seq 100); do [ -s "$work/tsa/port" ] && break; sleep 0.1; done
[ -s "$work/tsa/port" ] || { echo "FAIL: the time-stamping authority did not start: $(cat "$work/tsa/log")"; exit 1; }
tsa_url="http://127.0.0.1:$(cat "$work/tsa/port")"

# The clone's path has a space, parentheses and an @, for which dpkg maps no
# build path of its own: the packages must have the tree's bytes all the
# same, and the shell that runs a tool must read the path as one word.
clone="$work/a clone (copy)@elsewhere/morvalen"
mkdir -p "$(dirname "$clone")"
git clone --quiet --no-hardlinks "$tree" "$clone"
# The tree as it stands: what git's index names, as the work tree holds it
# now; a file deleted from the work tree is deleted in the clone too.
git -C "$clone" ls-files -z | (cd "$clone" && xargs -0 rm -f --)
git -C "$tree" ls-files -z --cached |
    (cd "$tree" && while IFS= read -r -d '' file; do
        if [ -e "$file" ] || [ -L "$file" ]; then printf '%s\0' "$file"; fi
    done) | sort -zu | (cd "$tree" && xargs -0 cp -a --parents -t "$clone")
cd "$clone"
# The throwaway key is the published one, where HACKING's "Cutting a
# release" puts the release key's public part.
mkdir -p debian/upstream
gpg --batch --armor --export-options export-minimal --export "$key" >debian/upstream/signing-key.asc
git add --all
git -c user.name="morvalen release test" -c user.email=release-test@example.invalid \
    commit --quiet --allow-empty --no-verify -m "the tree as it stands"
version="$(bash scripts/version.sh)"
echo "an untracked file of the checkout" >NOT-IN-THE-RELEASE
# The tag, as HACKING says: signed, of that commit.
git tag --delete "v$version" >/dev/null 2>&1 || true
git -c user.name="morvalen release test" -c user.email=release-test@example.invalid -c user.signingkey="$key" \
    tag -s "v$version" -m "morvalen $version" 2>/dev/null
git tag -v "v$version" >/dev/null 2>&1 || fail "git tag -v v$version does not verify the tag"

out="build/release/$version"
# Cut first by a releaser whose umask lets no one else read and whose zone
# is far from UTC: every file must still be readable by everyone, and the
# same bytes as the tree's own packages and as the cut below, made under
# umask 022 in UTC from a clone of its own.
(umask 077 && TZ=UTC-14 bash scripts/release.sh) >"$work/unsigned.log" 2>&1 || { cat "$work/unsigned.log"; exit 1; }
unreadable="$(find "$out" ! -perm -a+r)"
[ -z "$unreadable" ] || fail "cut under umask 077, the release holds files that not everyone can read: $unreadable"
rm -rf --one-file-system "build/release/checkout-$version"
for unsigned in "SHA256SUMS and morvalen_$version.orig.tar.gz (no --gpg-key)" \
        "the DLLs and .exe files in the zips (no --authenticode)"; do
    grep -qxF "release: not signed: $unsigned" "$work/unsigned.log" || fail "release.sh without keys did not say: not signed: $unsigned"
done
ls "$out"/*.asc >/dev/null 2>&1 && fail "release.sh without a key made $(ls "$out"/*.asc)"
mv "$out" "$work/unsigned"
# The next release, as HACKING says to cut it, held to NEWS.md's promise
# against this one (its interface, hosts and packages, which signing leaves
# as they are): cut beside the cuts and checks below, in a clone of the
# clone of its own, since it commits and tags there; its lines come last.
git clone --quiet "$clone" "$work/next-clone"
setsid bash "$tree/tests/release/next_release.sh" "$work/next-clone" "$work" "$work/unsigned" \
    >"$work/next.log" 2>&1 </dev/null &
next_pid=$!

# Signed without a timestamp, it says so.
bash scripts/release.sh --authenticode "$work/authenticode.pem" "$work/authenticode.key" "v$version" \
    >"$work/untimed.log" 2>&1 || { cat "$work/untimed.log"; exit 1; }
grep -q '^release: no timestamp (no --timestamp)' "$work/untimed.log" \
    || fail "release.sh signed without --timestamp and did not say that it made no timestamp: $(cat "$work/untimed.log")"
# A certificate issued to someone else: refused, before anything is made.
if bash scripts/release.sh --authenticode "$work/stranger.pem" "$work/stranger.key" "v$version" \
        >"$work/stranger.log" 2>&1; then
    fail "release.sh signed with a certificate that is not issued to $holder"
else
    echo "ok: a certificate issued to someone else is refused: $(tail -1 "$work/stranger.log")"
fi
# A key that the tree does not publish: refused, before anything is made.
if bash scripts/release.sh --gpg-key "$other" "v$version" >"$work/other.log" 2>&1; then
    fail "release.sh signed with a key that debian/upstream/signing-key.asc does not hold"
elif ls "$out"/*.asc >/dev/null 2>&1; then
    fail "release.sh refused a key that the tree does not publish, and made $(ls "$out"/*.asc) all the same"
else
    echo "ok: a key the tree does not publish is refused: $(tail -1 "$work/other.log")"
fi
bash scripts/release.sh --gpg-key "$key" --authenticode "$work/authenticode.pem" "$work/authenticode.key" \
    --timestamp "$tsa_url" "v$version" >"$work/signed.log" 2>&1 || { cat "$work/signed.log"; exit 1; }
sed 's/^/  /' "$work/signed.log"
arch="$(dpkg --print-architecture)"
expected="SHA256SUMS SHA256SUMS.asc libmorvalen-dev_$version-1_$arch.deb libmorvalen1-dbgsym_$version-1_$arch.deb
libmorvalen1_$version-1_$arch.deb morvalen-$version-arm64.zip morvalen-$version-win32.zip morvalen-$version-win64.zip
morvalen-tools-dbgsym_$version-1_$arch.deb morvalen-tools_$version-1_$arch.deb morvalen_$version-1.debian.tar.xz
morvalen_$version-1.dsc morvalen_$version-1_$arch.buildinfo morvalen_$version.orig.tar.gz
morvalen_$version.orig.tar.gz.asc signing-key.asc"
[ "$(cd "$out" && ls | LC_ALL=C sort | tr '\n' ' ')" = "$(echo $expected | tr ' ' '\n' | LC_ALL=C sort | tr '\n' ' ')" ] \
    || fail "the release holds $(ls "$out" | tr '\n' ' '), expected $expected"
# Every file but SHA256SUMS and the signatures is listed, and matches.
listed="$(cut -d' ' -f3 "$out/SHA256SUMS" | tr '\n' ' ')"
files="$(cd "$out" && ls | grep -v -e '^SHA256SUMS' -e '\.asc$' | LC_ALL=C sort | tr '\n' ' ')"
[ "$listed" = "$files" ] || fail "SHA256SUMS lists $listed; the release has $files"
(cd "$out" && sha256sum --check --strict --quiet SHA256SUMS) || fail "sha256sum --check SHA256SUMS"
# The tarball as Debian's uscan fetches it: the clone's debian/watch, its
# address pointed at the release served on the loopback address
# (downloads.py), checked against the key that debian/upstream/signing-key.asc
# publishes; and refused against another key.
mkdir "$work/served"
python3 "$tree/tests/release/downloads.py" "$work/served/port" "$out" </dev/null >"$work/served/log" 2>&1 &
downloads_pid=$!
for _ in $(seq 100); do [ -s "$work/served/port" ] && break; sleep 0.1; done
[ -s "$work/served/port" ] || { echo "FAIL: the download address did not start: $(cat "$work/served/log")"; exit 1; }
watched="$(sed -n 's|^ *https://[^ ]*/ ||p' debian/watch)"
[ -n "$watched" ] || fail "debian/watch names no https:// address and file pattern"
grep -qF 'pgpsigurlmangle=s/$/.asc/' debian/watch || fail "debian/watch does not name the tarball's signature"
# uscan KEY-FILE NAME: runs uscan on a copy of the clone's debian/ whose
# watch file has the loopback address and whose published key is KEY-FILE.
uscan_with() {
    local package="$work/uscan-$2/morvalen"
    mkdir -p "$package/debian/upstream" "$work/uscan-$2/got"
    cp debian/changelog "$package/debian/"
    cp "$1" "$package/debian/upstream/signing-key.asc"
    sed "s|https://[^ ]*/ |http://127.0.0.1:$(cat "$work/served/port")/ |" debian/watch >"$package/debian/watch"
    (cd "$package" && uscan --no-conf --verbose --download-current-version --destdir ../got) \
        >"$work/uscan-$2.log" 2>&1 </dev/null
}
if uscan_with debian/upstream/signing-key.asc published \
        && cmp -s "$work/uscan-published/got/morvalen_$version.orig.tar.gz" "$out/morvalen_$version.orig.tar.gz"; then
    echo "ok: uscan fetched the tarball by debian/watch and verified it against debian/upstream/signing-key.asc:" \
        "$(grep -m1 'Good signature' "$work/uscan-published.log")"
else
    fail "uscan did not fetch and verify the tarball by debian/watch: $(tail -15 "$work/uscan-published.log")"
fi
gpg --batch --armor --export "$other" >"$work/other-key.asc"
if uscan_with "$work/other-key.asc" other; then
    fail "uscan verified the tarball against a key that the tree does not publish"
elif ! grep -q 'OpenPGP signature did not verify' "$work/uscan-other.log"; then
    fail "uscan failed against another key, but not on the signature: $(tail -15 "$work/uscan-other.log")"
else
    echo "ok: uscan refuses the tarball against another key: $(grep -m1 'OpenPGP signature did not verify' "$work/uscan-other.log")"
fi
gpg --dearmor <debian/upstream/signing-key.asc >"$work/release-key.gpg"
cmp -s debian/upstream/signing-key.asc "$out/signing-key.asc" \
    || fail "the release's signing-key.asc is not the tree's debian/upstream/signing-key.asc"
for file in SHA256SUMS "morvalen_$version.orig.tar.gz"; do
    gpgv --homedir /dev/null --keyring "$work/release-key.gpg" "$out/$file.asc" "$out/$file" 2>/dev/null \
        || fail "gpgv does not verify $file.asc"
    # A changed byte: the verifier must refuse it.
    cp "$out/$file" "$work/changed"
    printf 'X' | dd of="$work/changed" bs=1 seek=10 conv=notrunc 2>/dev/null
    gpgv --homedir /dev/null --keyring "$work/release-key.gpg" "$out/$file.asc" "$work/changed" 2>/dev/null \
        && fail "gpgv verifies $file.asc over a changed $file"
done
# The README's ```sh release block, as written, as a user runs it in the
# folder of what they downloaded, with the project's key beside it.
mkdir "$work/downloaded"
cp "$out"/* "$work/downloaded/"
python3 tests/docs/doc_commands.py run-marked release "$work/downloaded" README.md >"$work/check.log" 2>&1 \
    || fail "the README's commands in the downloaded folder: $(cat "$work/check.log")"
grep -q 'Good signature' "$work/check.log" || fail "gpgv did not say Good signature: $(cat "$work/check.log")"
# The same commands over a damaged SHA256SUMS must fail: two lines run
# together (its signature left as it was), and, signed again as a faulty
# release would be, a file left out and a line that does not parse.
# damaged NAME SED: the downloaded folder with SHA256SUMS edited by SED.
damaged() {
    mkdir "$work/damaged-$1"
    cp "$work/downloaded"/* "$work/damaged-$1/"
    sed -i "$2" "$work/damaged-$1/SHA256SUMS"
    if [ "$1" != joined ]; then
        gpg --batch --yes --quiet --local-user "$key" --armor --detach-sign \
            --output "$work/damaged-$1/SHA256SUMS.asc" "$work/damaged-$1/SHA256SUMS"
    fi
    if python3 tests/docs/doc_commands.py run-marked release "$work/damaged-$1" README.md \
            >"$work/damaged-$1.log" 2>&1; then
        fail "the README's commands pass a SHA256SUMS with $1: $(cat "$work/damaged-$1.log")"
    else
        echo "ok: the README's commands fail a SHA256SUMS with $1: $(grep -v -E ': OK$|^(ok|FAIL): ' \
            "$work/damaged-$1.log" | grep -m1 . | head -c 200)"
    fi
}
damaged joined '1{N;s/\n//}'
damaged "a file left out" '/win32\.zip$/d'
damaged "a line that does not parse" '1s/^\([0-9a-f]*\)  /\1 /'
echo "ok: SHA256SUMS and the OpenPGP signatures verify (gpgv), and fail on a changed byte"
python3 tests/release/release_signatures.py "$work/unsigned" "$out" "$work/authenticode.pem" "$work/tsa/tsa.pem" \
    || fail "Authenticode"
# Signing changed only the zips, and each of them only in its programs;
# and the cut under umask 077 and TZ=UTC-14 is the cut under 022 in UTC.
# The build record says when each was built, and nothing else differs in it.
for file in "$work/unsigned"/*; do
    name="$(basename "$file")"
    case "$name" in
    *.zip | SHA256SUMS) ;;
    *.buildinfo)
        diff <(grep -v '^Build-Date:' "$file") <(grep -v '^Build-Date:' "$out/$name") >"$work/buildinfo.diff" \
            || fail "$name differs between the two cuts: $(head -5 "$work/buildinfo.diff")" ;;
    *) cmp -s "$file" "$out/$name" || fail "$name differs between the unsigned cut (umask 077, TZ=UTC-14) and the signed one" ;;
    esac
done

# The source tarball: the tag's files, less debian/.
tar -tzf "$out/morvalen_$version.orig.tar.gz" | sed -n "s|^morvalen-$version/||p" | grep -v '/$' | grep -v '^$' \
    | LC_ALL=C sort >"$work/tarball.list"
git ls-files | grep -v '^debian/' | LC_ALL=C sort >"$work/git.list"
cmp -s "$work/tarball.list" "$work/git.list" \
    || fail "the tarball's files are not the tag's, less debian/: $(diff "$work/git.list" "$work/tarball.list" | head -5)"
echo "ok: the source tarball holds the tag's $(wc -l <"$work/git.list") files, less debian/, and nothing untracked"

# The same bytes as the tree's own packages, made at another path, by
# another releaser.
for file in "$work/unsigned"/*.zip "$work/unsigned"/*.deb "$work/unsigned/morvalen_$version.orig.tar.gz"; do
    name="$(basename "$file")"
    own="$(ls "$tree"/build/*/package/"$name" "$tree/build/deb/$name" 2>/dev/null | head -1 || true)"
    if [ -z "$own" ]; then
        fail "the tree made no $name (scripts/package.sh makes it)"
    elif ! cmp -s "$file" "$own"; then
        fail "$name differs from the tree's own $own"
    fi
done
echo "ok: the tarball, zips and .deb files have the bytes of the tree's own, made at another path, under umask 077 and TZ=UTC-14"

next_status=0
wait "$next_pid" || next_status=$?
next_pid=""
cat "$work/next.log"
[ "$next_status" -eq 0 ] || fail "the next release (exit $next_status)"
echo "release test: $failed failed"
[ "$failed" -eq 0 ]
