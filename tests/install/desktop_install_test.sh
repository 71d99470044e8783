#!/usr/bin/env bash
# Installs the build into a scratch prefix as `cmake --install` does and checks
# what the desktop gets: the program marked to keep config.ini per user, the
# menu entry taking files and offered for containers, and the container type
# recognised by name and by its first bytes.
# Usage: desktop_install_test.sh BUILD_DIR
set -uo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

cmake --install "$build" --prefix "$prefix" >"$prefix/install.log" 2>&1 ||
  { cat "$prefix/install.log"; echo "0 passed, 1 failed"; exit 1; }
program_dir=$prefix/lib/morvane-sealer
desktop=$prefix/share/applications/morvane-sealer.desktop

check "the program is marked as installed" test -f "$program_dir/per-user-config"
check "the shipped config.ini is beside it" test -f "$program_dir/config.ini"
for page in help.html help-de.html help-fr.html help-es.html help-it.html help-pt.html \
  help-nl.html help-pl.html; do
  check "the written help page $page is beside it" grep -q '<h2 id="cli">' "$program_dir/$page"
done
check "the menu entry passes the files" grep -qx 'Exec=morvane-sealer %F' "$desktop"
check "the menu entry is offered for containers" \
  grep -qx 'MimeType=application/x-morvane-sealed;' "$desktop"
check "the container type is installed" test -f "$prefix/share/mime/packages/morvane-sealer.xml"
check "the icon is installed" test -f "$prefix/share/icons/hicolor/48x48/apps/morvane-sealer.png"

# The desktop's own lookup, against the installed type alone.
type_of() {
  XDG_DATA_DIRS=$prefix/share gio info -a standard::content-type "$1" 2>/dev/null |
    sed -n 's/^ *standard::content-type: //p'
}
if command -v gio >/dev/null && test -f "$prefix/share/mime/mime.cache"; then
  files=$prefix/files
  mkdir -p "$files"
  printf 'Qelvonbox Morvane SealeR y\001\002' >"$files/new-container"
  printf 'Qelvonbox Morvane Sealer y\001\002' >"$files/old-container"
  printf 'plain text' >"$files/named.enc"
  printf 'Qelvonbox Morvane' >"$files/cut-short"
  check "a container by its first bytes" test "$(type_of "$files/new-container")" = application/x-morvane-sealed
  check "an old container by its first bytes" test "$(type_of "$files/old-container")" = application/x-morvane-sealed
  check "a .enc file by its name" test "$(type_of "$files/named.enc")" = application/x-morvane-sealed
  check "a file that only begins alike is no container" \
    test "$(type_of "$files/cut-short")" != application/x-morvane-sealed
else
  echo "FAILED: update-mime-database or gio is missing (scripts/install-deps.sh installs them)"
  failed=$((failed + 1))
fi

echo "$passed passed, $failed failed"
test "$failed" -eq 0
