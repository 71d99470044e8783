#!/usr/bin/env bash
# Installs the build into scratch prefixes as `cmake --install` does and checks
# the Encrypt and Decrypt actions the desktop gets (the menu entry's actions,
# KDE's service menus, Nemo's actions) and the software centres' metadata:
# the files pass the desktop's own validators, every action's command line,
# expanded as the file manager expands it for awkward file names, runs
# `morvane-sealer --encrypt|--decrypt` with exactly those files, every
# language of the catalogue names the actions in its own words, and KDE gets
# its service menus executable where it asks for that.
# Usage: desktop_actions_test.sh BUILD_DIR
set -uo pipefail
# File names are bytes here, not characters (one of them is not UTF-8).
export LC_ALL=C
build=$1
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
catalogue=$source_dir/data/MorvaneSealertrl.ini
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"
fail() { # fail DESCRIPTION: a check that cannot even be run
  failed=$((failed + 1))
  echo "FAILED: $1"
}

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; echo "0 passed, 1 failed"; exit 1; }
share=$prefix/share
app=$share/applications/morvane-sealer.desktop
kio_encrypt=$share/kio/servicemenus/morvane-sealer.desktop
kio_decrypt=$share/kio/servicemenus/morvane-sealer-decrypt.desktop
nemo_encrypt=$share/nemo/actions/morvane-sealer-encrypt.nemo_action
nemo_decrypt=$share/nemo/actions/morvane-sealer-decrypt.nemo_action
metainfo=$share/metainfo/io.qelvonbox.MorvaneSealer.metainfo.xml
for f in "$app" "$kio_encrypt" "$kio_decrypt" "$nemo_encrypt" "$nemo_decrypt" "$metainfo"; do
  check "installed: ${f#"$prefix"/}" test -f "$f"
done

# --- Key files ------------------------------------------------------------
# Every key of the installed key files, read once: KEYS[FILE|GROUP|KEY] is the
# raw value (locale included in KEY), COUNT[...] how often the key occurs.
declare -A KEYS=() COUNT=()
load_key_file() { # load_key_file FILE
  local line group=""
  while IFS= read -r line || [ -n "$line" ]; do
    case $line in
      '#'* | '') ;;
      '['*']') group=${line:1:${#line}-2} ;;
      *=*)
        KEYS["$1|$group|${line%%=*}"]=${line#*=}
        COUNT["$1|$group|${line%%=*}"]=$((${COUNT["$1|$group|${line%%=*}"]:-0} + 1))
        ;;
    esac
  done <"$1"
}
for f in "$app" "$kio_encrypt" "$kio_decrypt" "$nemo_encrypt" "$nemo_decrypt"; do
  if [ -f "$f" ]; then load_key_file "$f"; fi
done
# value FILE GROUP KEY: the value as the desktop reads it (\s \n \t \r \\
# unescaped) in REPLY; fails when the key is missing or badly escaped.
value() {
  local id="$1|$2|$3"
  [ -n "${KEYS[$id]+set}" ] || { REPLY=""; return 1; }
  local s=${KEYS[$id]} out="" i=0 c
  while ((i < ${#s})); do
    c=${s:i:1}
    if [[ $c == '\' ]]; then
      case ${s:i+1:1} in
        s) out+=' ' ;;
        n) out+=$'\n' ;;
        t) out+=$'\t' ;;
        r) out+=$'\r' ;;
        '\') out+='\' ;;
        *) REPLY="" && return 1 ;;
      esac
      i=$((i + 2))
    else
      out+=$c
      i=$((i + 1))
    fi
  done
  REPLY=$out
}
has_value() { # has_value FILE GROUP KEY EXPECTED
  value "$1" "$2" "$3" && [ "$REPLY" = "$4" ]
}

# --- Validators -----------------------------------------------------------
# desktop-file-validate: no error and no warning (hints are advice). A KDE
# service menu is a Type=Service file with MimeType and Actions, which the
# validator knows only for applications, and all/allfiles is KDE's own "every
# file" type: those findings are KDE's format itself and are let through by
# their exact wording; anything else in the service menus fails too.
kde_format='^[^:]*: error: (\(will be fatal in the future\): value "all/allfiles;" for key "MimeType" in group "Desktop Entry" contains value "all/allfiles" which is an invalid MIME type: "all" is an unregistered media type|key "(MimeType|Actions)" is present in group "Desktop Entry", but the type is "Service" while this key is only valid for type "Application")$'
validate_desktop() { # validate_desktop FILE [ALLOWED_REGEX]
  local report
  report=$(desktop-file-validate "$1" 2>&1)
  if [ -n "${2:-}" ]; then report=$(grep -Ev "$2" <<<"$report"); fi
  if grep -E '^[^:]*: (error|warning):' <<<"$report"; then return 1; fi
}
if command -v desktop-file-validate >/dev/null; then
  check "desktop-file-validate: the menu entry" validate_desktop "$app"
  check "desktop-file-validate: KDE's Encrypt service menu" validate_desktop "$kio_encrypt" "$kde_format"
  check "desktop-file-validate: KDE's Decrypt service menu" validate_desktop "$kio_decrypt" "$kde_format"
else
  fail "desktop-file-validate is missing (scripts/install-deps.sh installs desktop-file-utils)"
fi

# Nemo's actions are key files of their own ([Nemo Action], no Type), which
# desktop-file-validate refuses outright: their keys are checked here. Nemo
# ignores a key it does not know, so a misspelt one is a silent fault.
nemo_key='^(Active|Name(\[[A-Za-z_]+\])?|Comment(\[[A-Za-z_]+\])?|Icon-Name|Exec|Selection|Extensions|Mimetypes|EscapeSpaces|Dependencies)$'
nemo_shape() { # nemo_shape FILE: only [Nemo Action], known keys, each once
  local id key
  for id in "${!COUNT[@]}"; do
    [[ $id == "$1|"* ]] || continue
    key=${id#"$1|Nemo Action|"}
    if [[ $key == "$id" ]]; then echo "  group other than [Nemo Action]: $id"; return 1; fi
    [[ $key =~ $nemo_key ]] || { echo "  unknown key: $key"; return 1; }
    ((COUNT[$id] == 1)) || { echo "  key $key given ${COUNT[$id]} times"; return 1; }
  done
}
while read -r file key expected; do
  check "${file##*/}: $key=$expected" has_value "$file" "Nemo Action" "$key" "$expected"
done <<EOF
$nemo_encrypt Active true
$nemo_encrypt Selection notnone
$nemo_encrypt Extensions nodirs;
$nemo_encrypt Icon-Name morvane-sealer
$nemo_encrypt EscapeSpaces true
$nemo_encrypt Dependencies morvane-sealer;
$nemo_decrypt Active true
$nemo_decrypt Selection notnone
$nemo_decrypt Extensions .enc;
$nemo_decrypt Mimetypes application/x-morvane-sealed;
$nemo_decrypt Icon-Name morvane-sealer
$nemo_decrypt EscapeSpaces true
$nemo_decrypt Dependencies morvane-sealer;
EOF
check "the Nemo Encrypt action has known keys, each once" nemo_shape "$nemo_encrypt"
check "the Nemo Decrypt action has known keys, each once" nemo_shape "$nemo_decrypt"

# appstreamcli: no error and no warning (infos and pedantic hints are advice).
if command -v appstreamcli >/dev/null; then
  appstream_clean() {
    local report
    report=$(appstreamcli validate --no-net "$metainfo" 2>&1) || { echo "$report"; return 1; }
    if grep -E '^[EW]:' <<<"$report"; then return 1; fi
  }
  check "appstreamcli validate: the metainfo" appstream_clean
else
  fail "appstreamcli is missing (scripts/install-deps.sh installs appstream)"
fi
# What the metainfo names is what the install holds.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
check "the metainfo's release is the project's version $version" \
  grep -q "<release version=\"$version\" date=\"2026-12-17\"" "$metainfo"
launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$metainfo")
check "the metainfo's launchable $launchable is the installed menu entry" \
  test -f "$share/applications/$launchable"
provided() { grep -q "<binary>$1</binary>" "$metainfo" && test -x "$prefix/bin/$1"; }
for binary in morvane-sealer morvane-sealer-cli; do
  check "the metainfo provides the installed program $binary" provided "$binary"
done
mediatype=$(sed -n 's:.*<mediatype>\(.*\)</mediatype>.*:\1:p' "$metainfo")
check "the metainfo's media type $mediatype is the installed container type" \
  grep -q "<mime-type type=\"$mediatype\">" "$share/mime/packages/morvane-sealer.xml"

# --- Every language -------------------------------------------------------
# Catalogue section -> the locale keys of its texts (the Brazilian section
# serves Portugal too). A section missing here fails: its language would be
# missing from the menus.
declare -A locales=([1033]="-" [1031]="de" [1036]="fr" [3082]="es" [1040]="it"
  [1046]="pt_BR pt" [1043]="nl" [1045]="pl")
# The catalogue's texts, read once: TEXT[SECTION|NUMBER].
declare -A TEXT=()
sections=()
while IFS= read -r line || [ -n "$line" ]; do
  if [[ $line =~ ^\[([0-9]+)\]$ ]]; then
    section=${BASH_REMATCH[1]}
    sections+=("$section")
  elif [[ $line == "[EOL]" ]]; then
    section=""
  elif [[ -n ${section:-} && $line =~ ^([0-9]{5}).(.*)$ ]]; then
    TEXT["$section|${BASH_REMATCH[1]}"]=${BASH_REMATCH[2]}
  fi
done <"$catalogue"
check "the catalogue has language sections" test ${#sections[@]} -gt 0
metainfo_text=$(<"$metainfo")
# file|group|key|record: every visible name of an action
names="$app|Desktop Action encrypt|Name|01250
$app|Desktop Action decrypt|Name|01251
$kio_encrypt|Desktop Entry|Name|01250
$kio_encrypt|Desktop Action encrypt|Name|01250
$kio_decrypt|Desktop Entry|Name|01251
$kio_decrypt|Desktop Action decrypt|Name|01251
$nemo_encrypt|Nemo Action|Name|01250
$nemo_encrypt|Nemo Action|Comment|01250
$nemo_decrypt|Nemo Action|Name|01251
$nemo_decrypt|Nemo Action|Comment|01251"
in_metainfo() { [[ $metainfo_text == *"$1"* ]]; }
for section in "${sections[@]}"; do
  if [ -z "${locales[$section]:-}" ]; then
    fail "the catalogue's section [$section] has no locale in this test"
    continue
  fi
  for locale in ${locales[$section]}; do
    while IFS='|' read -r file group key number; do
      name=$key
      if [ "$locale" != "-" ]; then name="${key}[$locale]"; fi
      text=${TEXT["$section|$number"]:-}
      if [ -z "$text" ]; then fail "[$section] has no text $number"; continue; fi
      check "${file##*/} [$group] $name is text $number of [$section]" \
        has_value "$file" "$group" "$name" "$text"
    done <<<"$names"
    summary=${TEXT["$section|01162"]:-}
    lang=""
    if [ "$locale" != "-" ]; then lang=" xml:lang=\"$locale\""; fi
    check "the metainfo's summary$lang is text 01162 of [$section]" \
      in_metainfo "<summary$lang>${summary%.}</summary>"
  done
done

# --- The actions run ------------------------------------------------------
# A stub morvane-sealer first on PATH records each call's arguments, each
# ended by a NUL, in a file of its own.
stub_dir=$work/stub
calls=$work/calls
mkdir -p "$stub_dir" "$calls"
cat >"$stub_dir/morvane-sealer" <<'EOF'
#!/bin/sh
call=$(mktemp "$SEALER_CALLS/call.XXXXXX") && printf '%s\0' "$@" >"$call"
EOF
chmod +x "$stub_dir/morvane-sealer"
export SEALER_CALLS=$calls

# Files whose names a command line could break: spaces, both quotes, $ and
# backquotes, a backslash, a tab, a line break, a percent sign, bytes that are
# not UTF-8.
files_dir=$work/"my files"
mkdir -p "$files_dir"
plain=("$files_dir/report 2026.pdf" "$files_dir/it's \"final\".txt" "$files_dir/\$HOME and \`id\`.txt"
  "$files_dir/back\\slash"$'\t'"tab.txt" "$files_dir/two"$'\n'"lines.txt" "$files_dir/100% %F.txt"
  "$files_dir/caf"$'\xe9 \xff\xfe'".txt")
containers=()
for f in "${plain[@]}"; do containers+=("$f.enc"); done
touch "${plain[@]}" "${containers[@]}"

# The calls since the last reset are exactly one: morvane-sealer ARGS...
called_once_with() {
  local recorded
  recorded=("$calls"/call.*)
  if [ ! -e "${recorded[0]}" ] || [ ${#recorded[@]} -ne 1 ]; then
    echo "  calls: $(ls "$calls" | wc -l)"
    return 1
  fi
  printf '%s\0' "$@" >"$work/expected"
  cmp -s "${recorded[0]}" "$work/expected" ||
    { echo "  got: $(tr '\0' '|' <"${recorded[0]}")"; return 1; }
}
reset_calls() { rm -f "$calls"/call.*; }

# The desktop-entry rule for Exec (menu entries and their actions, KDE's
# service menus): arguments split at unquoted spaces; "..." quotes one, in
# which \" \` \$ \\ stand for the character; a reserved character outside
# quotes is an error; %F stands alone and becomes one argument per file,
# never split or re-read; %% is %. Any other field code is an error here.
desktop_argv() { # desktop_argv EXEC FILE... -> ARGV
  local s=$1 i=0 c next token="" quoted=0 started=0
  shift
  local -a tokens=() flags=()
  while ((i < ${#s})); do
    c=${s:i:1}
    if [[ $c == ' ' ]]; then
      if ((started)); then tokens+=("$token"); flags+=("$quoted"); fi
      token="" quoted=0 started=0
      i=$((i + 1))
    elif [[ $c == '"' ]]; then
      started=1 quoted=1
      i=$((i + 1))
      while :; do
        ((i < ${#s})) || { echo "  unterminated quote in: $s"; return 1; }
        c=${s:i:1}
        if [[ $c == '"' ]]; then i=$((i + 1)); break; fi
        next=${s:i+1:1}
        if [[ $c == '\' && ( $next == '"' || $next == '`' || $next == '$' || $next == '\' ) ]]; then
          token+=$next
          i=$((i + 2))
        else
          token+=$c
          i=$((i + 1))
        fi
      done
    elif [[ $c == [$'\t\n'\'\\\>\<~\|\&\;\$\*\?\#\(\)\`] ]]; then
      echo "  unquoted reserved character '$c' in: $s"
      return 1
    else
      token+=$c started=1
      i=$((i + 1))
    fi
  done
  if ((started)); then tokens+=("$token"); flags+=("$quoted"); fi
  ARGV=()
  for i in "${!tokens[@]}"; do
    token=${tokens[i]}
    if [[ $token == "%F" && ${flags[i]} == 0 ]]; then
      ARGV+=("$@")
    elif [[ $token == *%* ]]; then
      if [[ ${token//%%/} == *%* ]]; then
        echo "  field code other than a lone %F in: $s"
        return 1
      fi
      ARGV+=("${token//%%/%}")
    else
      ARGV+=("$token")
    fi
  done
}

# Nemo's way: each path escaped (\ ' " and tab get a backslash, a newline is
# quoted, a space gets a backslash with EscapeSpaces=true), wrapped in the
# Quote= character, joined by Separator= (a space), put in place of %F (the
# first % of what is left decides), and the whole line split as the shell
# would, without expansions (GLib's g_shell_parse_argv, which Nemo uses).
nemo_line() { # nemo_line EXEC ESCAPE_SPACES QUOTE SEPARATOR FILE... -> REPLY
  local exec=$1 escape_spaces=$2 quote=$3 separator=$4 insertion="" p q="" rest head
  shift 4
  case $quote in single) q="'" ;; double) q='"' ;; backtick) q='`' ;; esac
  for p in "$@"; do
    p=${p//\\/\\\\}
    p=${p//\'/\\\'}
    p=${p//\"/\\\"}
    p=${p//$'\t'/\\$'\t'}
    p=${p//$'\n'/\'$'\n'\'}
    if [ "$escape_spaces" = true ]; then p=${p// /\\ }; fi
    if [ -n "$insertion" ]; then insertion+=$separator; fi
    insertion+=$q$p$q
  done
  REPLY="" rest=$exec
  while [[ $rest == *%* ]]; do
    head=${rest%%\%*}
    rest=${rest#*\%}
    if [[ $rest != F* ]]; then rest=%$rest; break; fi
    REPLY+=$head$insertion
    rest=${rest#F}
  done
  REPLY+=$rest
}
shell_argv() { # shell_argv LINE -> ARGV, as g_shell_parse_argv splits it
  local s=$1 i=0 c next token="" started=0
  ARGV=()
  while ((i < ${#s})); do
    c=${s:i:1}
    case $c in
      ' ' | $'\t' | $'\n')
        if ((started)); then ARGV+=("$token"); fi
        token="" started=0
        i=$((i + 1))
        ;;
      "'")
        started=1
        i=$((i + 1))
        while ((i < ${#s})) && [[ ${s:i:1} != "'" ]]; do token+=${s:i:1}; i=$((i + 1)); done
        ((i < ${#s})) || { echo "  unterminated ' in: $s"; return 1; }
        i=$((i + 1))
        ;;
      '"')
        started=1
        i=$((i + 1))
        while :; do
          ((i < ${#s})) || { echo "  unterminated \" in: $s"; return 1; }
          c=${s:i:1}
          if [[ $c == '"' ]]; then i=$((i + 1)); break; fi
          next=${s:i+1:1}
          if [[ $c == '\' && ( $next == '"' || $next == '\' || $next == '`' || $next == '$' ) ]]; then
            token+=$next
            i=$((i + 2))
          elif [[ $c == '\' && $next == $'\n' ]]; then
            i=$((i + 2))
          else
            token+=$c
            i=$((i + 1))
          fi
        done
        ;;
      '\')
        ((i + 1 < ${#s})) || { echo "  line ends in \\: $s"; return 1; }
        next=${s:i+1:1}
        if [[ $next != $'\n' ]]; then token+=$next started=1; fi
        i=$((i + 2))
        ;;
      '#')
        if ((started)); then
          token+=$c
          i=$((i + 1))
        else
          while ((i < ${#s})) && [[ ${s:i:1} != $'\n' ]]; do i=$((i + 1)); done
        fi
        ;;
      *)
        token+=$c started=1
        i=$((i + 1))
        ;;
    esac
  done
  if ((started)); then ARGV+=("$token"); fi
  ((${#ARGV[@]} > 0)) || { echo "  empty command line"; return 1; }
}

run_desktop_exec() { # run_desktop_exec EXEC FILE...: expand, run, (status)
  reset_calls
  desktop_argv "$@" && PATH="$stub_dir:$PATH" "${ARGV[@]}"
}
run_nemo_exec() { # run_nemo_exec ACTION_FILE FILE...
  local file=$1 exec escape quote separator
  shift
  reset_calls
  value "$file" "Nemo Action" Exec || return 1
  exec=$REPLY
  value "$file" "Nemo Action" EscapeSpaces
  escape=$REPLY
  value "$file" "Nemo Action" Quote
  quote=$REPLY
  value "$file" "Nemo Action" Separator || REPLY=" "
  separator=$REPLY
  nemo_line "$exec" "$escape" "$quote" "$separator" "$@"
  shell_argv "$REPLY" && PATH="$stub_dir:$PATH" "${ARGV[@]}"
}
# GLib's own expansion (which GNOME's launchers use for a menu entry's
# actions) of the same Exec line, through a throwaway entry: a cross-check
# of the expansion above. The program is started in the background.
run_gio_exec() { # run_gio_exec EXEC FILE...
  local exec=$1 waited=0
  shift
  reset_calls
  printf '[Desktop Entry]\nType=Application\nName=Check\nExec=%s\n' "$exec" >"$work/check.desktop"
  PATH="$stub_dir:$PATH" gio launch "$work/check.desktop" "$@" || return 1
  while [ ! -e "$(ls -d "$calls"/call.* 2>/dev/null | head -1)" ] && ((waited < 50)); do
    sleep 0.1
    waited=$((waited + 1))
  done
  sleep 0.1
}

# file|group|option: every action, with the argument it must pass
actions="$app|Desktop Action encrypt|--encrypt
$app|Desktop Action decrypt|--decrypt
$kio_encrypt|Desktop Action encrypt|--encrypt
$kio_decrypt|Desktop Action decrypt|--decrypt"
while IFS='|' read -r file group option; do
  label="${file##*/} [$group]"
  value "$file" "$group" Exec || { fail "$label has no Exec"; continue; }
  exec=$REPLY
  if [ "$option" = --encrypt ]; then selection=("${plain[@]}"); else selection=("${containers[@]}"); fi
  run_desktop_exec "$exec" "${selection[@]}"
  check "$label runs morvane-sealer $option with each awkward name as one argument" \
    called_once_with "$option" "${selection[@]}"
  run_desktop_exec "$exec" "${selection[0]}"
  check "$label runs morvane-sealer $option with one file" called_once_with "$option" "${selection[0]}"
  # A launcher starts a menu entry's action without files.
  run_desktop_exec "$exec"
  check "$label runs morvane-sealer $option alone when given no file" called_once_with "$option"
  if command -v gio >/dev/null; then
    run_gio_exec "$exec" "${selection[@]}"
    check "$label, expanded by GLib, runs morvane-sealer $option with the same arguments" \
      called_once_with "$option" "${selection[@]}"
  else
    fail "gio is missing (scripts/install-deps.sh installs libglib2.0-bin)"
  fi
done <<<"$actions"

for pair in "$nemo_encrypt|--encrypt" "$nemo_decrypt|--decrypt"; do
  file=${pair%|*} option=${pair#*|}
  if [ "$option" = --encrypt ]; then selection=("${plain[@]}"); else selection=("${containers[@]}"); fi
  run_nemo_exec "$file" "${selection[@]}"
  check "${file##*/} runs morvane-sealer $option with each awkward name as one argument" \
    called_once_with "$option" "${selection[@]}"
  run_nemo_exec "$file" "${selection[0]}"
  check "${file##*/} runs morvane-sealer $option with one file" \
    called_once_with "$option" "${selection[0]}"
done

# The expansions above catch the faults they are here for: a quoted %F, a
# %F glued to an option, and, for Nemo, quotes around %F (its escapes are
# then taken literally) or no escaped spaces.
refused_desktop() { ! run_desktop_exec "$1" "${plain[@]}" >/dev/null && ! called_once_with >/dev/null; }
wrong_nemo_argv() { # wrong_nemo_argv EXEC ESCAPE_SPACES
  reset_calls
  nemo_line "$1" "$2" "" " " "${plain[@]}"
  shell_argv "$REPLY" >/dev/null && PATH="$stub_dir:$PATH" "${ARGV[@]}"
  ! called_once_with --encrypt "${plain[@]}" >/dev/null
}
check "a desktop Exec with a quoted \"%F\" is refused" refused_desktop 'morvane-sealer --encrypt "%F"'
check "a desktop Exec with --files=%F is refused" refused_desktop 'morvane-sealer --encrypt --files=%F'
check "a Nemo Exec with \"%F\" in quotes does not pass the names" \
  wrong_nemo_argv 'morvane-sealer --encrypt "%F"' true
check "a Nemo Exec without EscapeSpaces does not pass the names" \
  wrong_nemo_argv 'morvane-sealer --encrypt %F' false

# --- Executable where KDE asks for it -------------------------------------
is_plain_file() { test -f "$1" && ! test -x "$1"; }
check "a service menu outside the user's data directory is a plain file" is_plain_file "$kio_encrypt"
check "the Decrypt service menu outside it too" is_plain_file "$kio_decrypt"
home=$work/home
mkdir -p "$home/.local/share"
HOME=$home XDG_DATA_HOME="" cmake --install "$build" --prefix "$home/.local" >"$work/user-install.log" 2>&1 ||
  { cat "$work/user-install.log"; fail "cmake --install --prefix ~/.local"; }
user_menus=$home/.local/share/kio/servicemenus
check "installed into ~/.local, KDE's Encrypt service menu is executable" test -x "$user_menus/morvane-sealer.desktop"
check "installed into ~/.local, KDE's Decrypt service menu is executable" \
  test -x "$user_menus/morvane-sealer-decrypt.desktop"

# --- The window takes every name after the direction as a file -------------
# GNOME Files hands its scripts the names relative to the folder, so a file may
# be called like one of the toolkit's own options. The installed window must
# still open on its display, under its own class, and the toolkit must not act
# on the name. Each run is compared with one that lists a plain name only.
window_class() { # window_class NAME...: WM_CLASS of the window started on NAMES, in REPLY
  local pid wid
  REPLY=""
  (cd "$files_dir" && exec env -i PATH=/usr/bin:/bin HOME="$work/user" \
    XDG_CONFIG_HOME="$work/user/config" XDG_DATA_HOME="$work/user/data" DISPLAY="$DISPLAY" \
    NO_AT_BRIDGE=1 "$prefix/bin/morvane-sealer" --encrypt "$@") >/dev/null 2>"$work/window.err" &
  pid=$!
  wid=$(timeout 15 xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | head -n 1)
  if [ -n "$wid" ]; then REPLY=$(xprop -id "$wid" WM_CLASS 2>/dev/null); fi
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  [ -n "$REPLY" ]
}
if [ -z "${DISPLAY:-}" ] || ! command -v xdotool >/dev/null || ! command -v xprop >/dev/null; then
  fail "the window's check needs a display, xdotool and xprop (scripts/test.sh runs it under Xvfb)"
else
  mkdir -p "$work/user"
  touch "$files_dir/plain.txt"
  if window_class plain.txt; then
    own_class=$REPLY
    quiet_window() { window_class plain.txt "$1" && [ "$REPLY" = "$own_class" ] &&
      ! grep -q 'Gtk-' "$work/window.err"; }
    for name in --display=holiday.jpg --class=Notes.txt --name=report.pdf --gtk-module=notes; do
      touch "$files_dir/$name"
      check "a file named $name opens the window as a file of its list" quiet_window "$name"
    done
  else
    fail "the installed window opens on the display"
  fi
fi

echo "$passed passed, $failed failed"
test "$failed" -eq 0
