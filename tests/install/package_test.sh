#!/usr/bin/env bash
# Builds the Debian package from the build tree with cpack and checks it as a
# user gets it: what it installs, what it depends on, what lintian says, and a
# round trip through dpkg in a scratch root (install, run the installed tool,
# purge, nothing left behind). Runs as root or as any other user; nothing
# outside its scratch directory is touched.
# Usage: package_test.sh BUILD_DIR
set -uo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# dpkg looks for ldconfig and start-stop-daemon, which a user's PATH may lack.
export PATH=$PATH:/usr/sbin:/sbin
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"
give_up() {  # give_up MESSAGE [LOG]: a step the rest depends on failed
  echo "FAILED: $1"
  if [ $# -gt 1 ]; then cat "$2"; fi
  echo "$passed passed, $((failed + 1)) failed"
  exit 1
}

for tool in cpack dpkg dpkg-deb lintian readelf; do
  command -v "$tool" >/dev/null || give_up "$tool is missing (scripts/install-deps.sh installs it)"
done

(cd "$build" && cpack -G DEB -B "$work/out") >"$work/cpack.log" 2>&1 ||
  give_up "cpack could not build the package" "$work/cpack.log"
debs=("$work"/out/*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  give_up "cpack wrote no single .deb" "$work/cpack.log"
fi
deb=${debs[0]}
field() { dpkg-deb -f "$deb" "$1"; }
version=$(field Version)
arch=$(field Architecture)
check "the package's file is named after its name, version and architecture" \
  test "$(basename "$deb")" = "morvane-sealer_${version}_${arch}.deb"

# --- What the package installs ------------------------------------------------
# One line per entry: its kind (d, -, l), mode, path without the leading "./",
# and for a link "-> target".
dpkg-deb -c "$deb" | awk '{ sub(/^\.\//, "", $6); print substr($1, 1, 1), $1, $6, $7, $8 }' \
  >"$work/contents"
awk '$1 != "d" { print $3 }' "$work/contents" | sort >"$work/package-files"
mode_of() { awk -v p="$1" '$3 == p { print $2 }' "$work/contents"; }

# The links in /usr/bin lead to the programs, which live with their data in
# one program directory under /usr/lib (the libdir the build was configured
# with: /usr/lib/morvane-sealer, or the multiarch one).
program_dir=""
for program in morvane-sealer morvane-sealer-cli; do
  target=$(awk -v p="usr/bin/$program" '$1 == "l" && $3 == p { print $5 }' "$work/contents")
  resolved=$(realpath -m --relative-to=/ "/usr/bin/$target")
  check "usr/bin/$program is a link into the program directory (it is '$target')" \
    test "$resolved" != "" -a "$(basename "$resolved")" = "$program"
  check "usr/bin/$program leads to an executable program" test "$(mode_of "$resolved")" = -rwxr-xr-x
  program_dir=$(dirname "$resolved")
done
check "the program directory is under usr/lib (it is '$program_dir')" \
  grep -qEx 'usr/lib/([a-z0-9_]+-linux-gnu[a-z0-9_]*/)?morvane-sealer' <<<"$program_dir"

missing=()
while read -r pattern what; do
  [ -z "$pattern" ] && continue
  pattern=${pattern//PROGRAM_DIR/$program_dir}
  grep -qEx -- "$pattern" "$work/package-files" || missing+=("$pattern ($what)")
done <<'EOF'
PROGRAM_DIR/morvane-sealer                                  the desktop program
PROGRAM_DIR/morvane-sealer-cli                              the command-line tool
PROGRAM_DIR/config\.ini                                     the shipped settings
PROGRAM_DIR/MorvaneSealertrl\.ini                           the translation file
PROGRAM_DIR/help\.html                                      help
PROGRAM_DIR/help-de\.html                                   help
PROGRAM_DIR/help-fr\.html                                   help
PROGRAM_DIR/help-es\.html                                   help
PROGRAM_DIR/help-it\.html                                   help
PROGRAM_DIR/help-pt\.html                                   help
PROGRAM_DIR/help-nl\.html                                   help
PROGRAM_DIR/help-pl\.html                                   help
PROGRAM_DIR/per-user-config                                 the marker for settings per user
usr/share/applications/morvane-sealer\.desktop              the menu entry
usr/share/mime/packages/morvane-sealer\.xml                 the container type
usr/share/icons/hicolor/16x16/apps/morvane-sealer\.png      icon
usr/share/icons/hicolor/22x22/apps/morvane-sealer\.png      icon
usr/share/icons/hicolor/24x24/apps/morvane-sealer\.png      icon
usr/share/icons/hicolor/32x32/apps/morvane-sealer\.png      icon
usr/share/icons/hicolor/48x48/apps/morvane-sealer\.png      icon
usr/share/icons/hicolor/64x64/apps/morvane-sealer\.png      icon
usr/share/icons/hicolor/128x128/apps/morvane-sealer\.png    icon
usr/share/icons/hicolor/256x256/apps/morvane-sealer\.png    icon
usr/share/kio/servicemenus/morvane-sealer\.desktop          the KDE service menu
usr/share/nemo/actions/morvane-sealer-encrypt\.nemo_action  the Nemo action
usr/share/nemo/actions/morvane-sealer-decrypt\.nemo_action  the Nemo action
usr/share/metainfo/io\.qelvonbox\.MorvaneSealer\.metainfo\.xml  the software centres' metadata
usr/share/man/man1/morvane-sealer\.1(\.gz)?                 manual page
usr/share/man/man1/morvane-sealer-cli\.1(\.gz)?             manual page
usr/share/bash-completion/completions/morvane-sealer-cli    bash completion
usr/share/zsh/vendor-completions/_morvane-sealer-cli        zsh completion
usr/share/doc/morvane-sealer/copyright                      the copyright file
usr/share/doc/morvane-sealer/changelog\.Debian\.gz          the Debian changelog
EOF
check "the package holds every file a user needs; missing: ${missing[*]:-none}" test ${#missing[@]} -eq 0

# Nothing outside /usr, nothing of a staging or build directory, and none of
# the desktop's caches: those belong to the machine, and its triggers rebuild
# them from the files above.
stray=$(grep -vE '^usr/' "$work/package-files" | tr '\n' ' ')
check "every file lies under /usr; outside: ${stray:-none}" test -z "$stray"
stray=$(grep -E '^usr/local/|/_CPack_Packages/|^usr/share/mime/|mimeinfo\.cache$|icon-theme\.cache$' \
  "$work/package-files" | grep -v '^usr/share/mime/packages/' | tr '\n' ' ')
check "no cache of the desktop and no staging path is shipped; found: ${stray:-none}" test -z "$stray"

# --- The package's documents ---------------------------------------------------
mkdir -p "$work/x"
dpkg-deb -x "$deb" "$work/x"
docs=$work/x/usr/share/doc/morvane-sealer
check "the copyright file is in the machine-readable format" \
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$docs/copyright"
top=$(gzip -dc "$docs/changelog.Debian.gz" 2>/dev/null | head -n 1)
check "the changelog's newest entry is this version ($version; the entry reads '$top')" \
  grep -q "^morvane-sealer ($version) " <<<"$top"
check "the changelog is compressed as Debian wants (gzip -9n: no name, no time stamp)" \
  test "$(od -An -tx1 -j3 -N5 "$docs/changelog.Debian.gz" | tr -d ' ')" = 0000000000

# --- Dependencies --------------------------------------------------------------
# Every shared library a program of the package loads comes from a package that
# the package depends on.
depends=$(field Depends)
echo "Depends: $depends"
dep_names=$(tr ',|' '\n' <<<"$depends" | sed -E 's/^ *([^ (]+).*/\1/')
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)
is_elf() { [ "$(od -An -tx1 -N4 "$1" | tr -d ' ')" = 7f454c46 ]; }
programs=()
while read -r file; do
  if is_elf "$file"; then programs+=("$file"); fi
done < <(find "$work/x" -type f)
needed=$(readelf -d "${programs[@]}" 2>/dev/null | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort -u)
check "the programs load shared libraries" test -n "$needed"
for soname in $needed; do
  owners=$(dpkg -S "*/$multiarch/$soname" 2>/dev/null | sed 's/: .*//' | tr ',' '\n' |
    sed -E 's/^ +//; s/:.*//' | sort -u)
  covered=no
  for owner in $owners; do
    grep -qx -- "$owner" <<<"$dep_names" && covered=yes
  done
  check "$soname (of ${owners:-no installed package}) is a dependency" test "$covered" = yes
done
check "the desktop program's wxWidgets libraries are dependencies" grep -q '^libwx' <<<"$dep_names"
# libsodium and Crypto++ are dependencies when the programs load them, and
# linked in when the build found their static libraries.
for library in libsodium libcrypto++; do
  if grep -q "^$library\.so" <<<"$needed"; then
    echo "$library: loaded at run time (a dependency, checked above)"
  else
    echo "$library: linked into the programs (no dependency needed)"
  fi
done

# --- lintian -------------------------------------------------------------------
# Errors fail the test; warnings and notes are shown. The package's overrides
# (packaging/lintian-overrides) keep only what is meant.
lintian --no-cfg --display-info "$deb" >"$work/lintian.log" 2>&1
lintian_status=$?
grep -E '^[EWI]: ' "$work/lintian.log"
errors=$(grep -c '^E: ' "$work/lintian.log")
check "lintian reports no error (it reported $errors)" test "$errors" -eq 0
# Exit status 1: lintian itself failed and checked nothing (2: it found errors).
check "lintian checked the package (exit $lintian_status)" test "$lintian_status" -ne 1
if [ "$lintian_status" -eq 1 ]; then cat "$work/lintian.log"; fi

# --- Round trip through dpkg in a scratch root ----------------------------------
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
: >"$root/var/lib/dpkg/status"
dpkg_root() {
  dpkg --root="$root" --log="$work/dpkg.log" --force-depends --force-not-root "$@" \
    >>"$work/dpkg-out.log" 2>&1
}
dpkg_root -i "$deb" || give_up "dpkg could not install the package into a scratch root" "$work/dpkg-out.log"

# The installed tool, started through its link, with its own data.
user_env=(env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_CONFIG_HOME="$work/config"
  XDG_DATA_HOME="$work/data")
mkdir -p "$work/home" "$work/documents"
tool=$root/usr/bin/morvane-sealer-cli
check "the installed tool tells the package's version (${version%-*})" \
  test "$("${user_env[@]}" "$tool" --version)" = "morvane-sealer-cli ${version%-*}"
printf 'a line of plain text\n' >"$work/documents/plain.txt"
cp "$work/documents/plain.txt" "$work/original.txt"
# Without its settings or its translation file the tool refuses to work (exit 2).
"${user_env[@]}" "$tool" encrypt --quiet --method Shift3 "$work/documents/plain.txt" 2>"$work/encrypt.err"
status=$?
check "the installed tool encrypts with its settings and translation file (exit $status)" \
  test $status -eq 0 -a ! -s "$work/encrypt.err" -a -f "$work/documents/plain.txt.enc"
"${user_env[@]}" "$tool" decrypt --quiet --no-trash "$work/documents/plain.txt.enc" 2>"$work/decrypt.err"
status=$?
check "the installed tool decrypts it back (exit $status)" \
  cmp -s "$work/documents/plain.txt" "$work/original.txt"
check "the installed tool keeps its settings per user" test -f "$work/config/morvane-sealer/config.ini"
cat "$work/encrypt.err" "$work/decrypt.err"

# Purged, the package leaves nothing behind: none of its files, no directory of
# its own, nothing the programs wrote next to themselves.
dpkg_root --purge morvane-sealer || give_up "dpkg could not purge the package" "$work/dpkg-out.log"
left=()
while read -r path; do
  if [ -e "$root/$path" ] || [ -L "$root/$path" ]; then left+=("$path"); fi
done <"$work/package-files"
check "purging removes every file of the package; left: ${left[*]:-none}" test ${#left[@]} -eq 0
left_over=$(cd "$root" && find . -mindepth 1 -not -path './var' -not -path './var/*')
check "purging leaves the scratch root empty; left: ${left_over:-none}" test -z "$left_over"

echo "$passed passed, $failed failed"
test "$failed" -eq 0
