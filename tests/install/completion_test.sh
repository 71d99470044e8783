#!/usr/bin/env bash
# Installs the build into a scratch prefix as `cmake --install` does and drives
# the shell completion of morvane-sealer-cli from there:
#  - bash, the completion function called with the words of a table of lines
#    (as bash sets COMP_WORDS for them), with and without the bash-completion
#    library loaded, its answers compared with what each line must offer;
#  - bash and zsh in a terminal: keys typed, Tab pressed, the line as the shell
#    leaves it (the names quoted, a directory ending in a slash) and, for zsh,
#    what it offers;
#  - zsh, that the file parses and that compinit takes it from its directory.
# Usage: completion_test.sh BUILD_DIR
set -uo pipefail

# The bash side runs in a shell of its own, from the directory of the files:
# completion_test.sh direct SCRIPT LIBRARY|'' DIRECTORY
if [ "${1-}" = direct ]; then
  script=$2 library=${3-}
  if [ -n "$library" ]; then
    # shellcheck disable=SC1090
    source "$library"
  fi
  # shellcheck disable=SC1090
  source "$script"
  cd "$4" || exit 1

  # COMP_WORDS for LINE as bash sets them: split at blanks outside quotes, and
  # the runs of word-break characters ('=', ':', ...) taken as pieces of their own.
  split_words() {
    local line=$1 piece= open= quote= kind c i
    COMP_WORDS=()
    for ((i = 0; i < ${#line}; i++)); do
      c=${line:i:1}
      if [[ -n $quote ]]; then
        piece+=$c
        [[ $c == "$quote" ]] && quote=
        continue
      fi
      case $c in
        ' ')
          [[ -n $open ]] && COMP_WORDS+=("$piece")
          piece= open=
          continue
          ;;
        \\) c+=${line:i+1:1} i=$((i + 1)) kind=word ;;
        \' | \") quote=$c kind=word ;;
        [=:\<\>\;\|\&\(]) kind=break ;;
        *) kind=word ;;
      esac
      if [[ -n $open && $open != "$kind" ]]; then
        COMP_WORDS+=("$piece")
        piece=
      fi
      piece+=$c open=$kind
    done
    COMP_WORDS+=("$piece")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  }

  # Each case: the line after the program's name (the cursor at its end) and
  # what the completion must offer, sorted, separated by '|'; nothing for
  # nothing. The working directory holds the files of the fixture.
  while IFS= read -r case; do
    [[ -z $case || $case == '#'* ]] && continue
    typed=${case%% =>*} want=${case#* =>}
    want=${want# }
    COMP_LINE="morvane-sealer-cli $typed" COMP_POINT=${#COMP_LINE}
    split_words "$COMP_LINE"
    COMPREPLY=()
    # Anything it writes to stderr would land on the user's command line.
    _morvane_sealer_cli morvane-sealer-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    # The answers as a set (the order is readline's business), without a
    # command per case: the cases are many.
    unset -v offered
    declare -A offered=()
    for answer in "${COMPREPLY[@]}"; do offered[$answer]=1; done
    same=1
    IFS='|' read -ra wanted <<<"$want"
    ((${#wanted[@]} == ${#offered[@]})) || same=
    for answer in "${wanted[@]}"; do [[ -n ${offered[$answer]-} ]] || same=; done
    if [[ -n $same ]]; then
      echo "PASS"
    else
      got=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd '|')
      echo "FAILED: '$typed' offers '$got', not '$want'"
    fi
  done <<'EOF'
# The first word: the commands and the options that stand alone.
 => --help|--version|-h|decrypt|encrypt|reseal|verify
e => encrypt
v => verify
-- => --help|--version
# Each command's own options, no other's.
encrypt - => --force|--method|--password-fd|--quiet|--recursive|-f|-q|-r
decrypt - => --force|--no-trash|--password-fd|--quiet|--recursive|-f|-q|-r
verify - => --password-fd
verify --f =>
reseal - => --new-password-fd|--password-fd|--quiet|-q
encrypt --no =>
decrypt --m =>
decrypt -f --q => --quiet
# The methods after --method, by name or number, in the same word or the next.
encrypt --method  => 0|1|2|3|4|5|6|Aes128Cfb|Hex|Sealed|Shift3|Shift9|XorKey|XorNotKey
encrypt --method S => Sealed|Shift3|Shift9
encrypt --method=Se => Sealed
encrypt --method= => 0|1|2|3|4|5|6|Aes128Cfb|Hex|Sealed|Shift3|Shift9|XorKey|XorNotKey
encrypt -q --method=X => XorKey|XorNotKey
encrypt --method=aes => Aes128Cfb
encrypt --method=Twofish =>
encrypt --method Hex --me => --method
# A descriptor is the caller's number; the word after it is its value,
# whatever it looks like.
encrypt --password-fd  =>
decrypt --password-fd= =>
encrypt --password-fd -- --f => --force
# decrypt: containers (any case) and directories first, every file when no
# container matches; encrypt: every file.
decrypt  => UPPER.ENC|a.enc|c:d.enc|my file.enc|sub
decrypt -f  => UPPER.ENC|a.enc|c:d.enc|my file.enc|sub
decrypt s => some.txt|sub
decrypt my => my file.enc
decrypt sub/ => sub/inner.enc
decrypt sub/n => sub/notes.txt
decrypt c: => d.enc
decrypt a= => b.txt
verify  => UPPER.ENC|a.enc|c:d.enc|my file.enc|sub
verify --password-fd 3 s => some.txt|sub
encrypt  => -dash.txt|UPPER.ENC|a.enc|a=b.txt|b.txt|c:d.enc|my file.enc|some.txt|sub
encrypt s => some.txt|sub
# After -- only files, even those that look like options.
encrypt -- - => -dash.txt
decrypt -q -- -d => -dash.txt
# Nothing after the options that stand alone or an unknown command.
--help  =>
--version - =>
list  =>
EOF
  echo "DONE"
  exit 0
fi

build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"
# same DESCRIPTION GOT WANT
same() {
  if [[ $2 == "$3" ]]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    printf 'FAILED: %s\n  got:  %s\n  want: %s\n' "$1" "$2" "$3"
  fi
}

prefix=$tmp/prefix
cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1 ||
  { cat "$tmp/install.log"; echo "0 passed, 1 failed"; exit 1; }
bash_script=$prefix/share/bash-completion/completions/morvane-sealer-cli
zsh_script=$prefix/share/zsh/vendor-completions/_morvane-sealer-cli
check "the bash completion is installed under the program's name" test -f "$bash_script"
check "the zsh completion is installed" test -f "$zsh_script"
library=/usr/share/bash-completion/bash_completion
check "the bash-completion library is there to test with" test -f "$library"

# The files to complete.
files=$tmp/files
mkdir -p "$files/sub"
touch "$files/a.enc" "$files/UPPER.ENC" "$files/b.txt" "$files/some.txt" "$files/my file.enc" \
  "$files/c:d.enc" "$files/a=b.txt" "$files/-dash.txt" "$files/sub/inner.enc" "$files/sub/notes.txt"

# 1. The completion function, called as bash calls it.
for with in "" "$library"; do
  mode=${with:+with the bash-completion library}
  mode=${mode:-without the bash-completion library}
  finished=
  while IFS= read -r result; do
    if [[ $result == PASS ]]; then
      passed=$((passed + 1))
    elif [[ $result == DONE ]]; then
      finished=1
    else
      failed=$((failed + 1))
      echo "$result ($mode)"
    fi
  done < <(bash --norc --noprofile "$0" direct "$bash_script" "$with" "$files" 2>&1)
  check "the bash cases ran to their end ($mode)" test -n "$finished"
done

# 2. In a terminal: the keys go in before the shell starts reading them, and a
# key bound to a logger writes the line after each Tab to the log (and empties
# it for the next case). Runs SHELL_COMMAND with the keys on its terminal.
type_keys() {  # type_keys KEYS SHELL_COMMAND...
  local keys=$1
  shift
  printf '%b' "$keys" |
    LC_ALL=C TERM=xterm HOME=$tmp/home INPUTRC=$tmp/inputrc HISTFILE=/dev/null \
      script -qec "$(printf '%q ' "$@")" /dev/null >/dev/null 2>&1
}
mkdir -p "$tmp/home"
touch "$tmp/home/my notes.txt"
: >"$tmp/inputrc"
touch "$files/odd \$name'q.txt"  # one more name, for the terminal only

# Each case: the keys typed before Tab, and the line bash leaves.
terminal_cases=(
  'dec' 'morvane-sealer-cli decrypt '
  'decrypt my' 'morvane-sealer-cli decrypt my\ file.enc '
  'decrypt my\\ f' 'morvane-sealer-cli decrypt my\ file.enc '
  'decrypt "my f' 'morvane-sealer-cli decrypt "my file.enc" '
  'decrypt my\\ ' 'morvane-sealer-cli decrypt my\ file.enc '
  'decrypt "my ' 'morvane-sealer-cli decrypt "my file.enc" '
  'encrypt my\\ ' 'morvane-sealer-cli encrypt my\ file.enc '
  'decrypt c:' 'morvane-sealer-cli decrypt c:d.enc '
  'decrypt su' 'morvane-sealer-cli decrypt sub/'
  'encrypt od' "morvane-sealer-cli encrypt odd\\ \\\$name\\'q.txt "
  'encrypt --method=Se' 'morvane-sealer-cli encrypt --method=Sealed '
  'encrypt --method=aes' 'morvane-sealer-cli encrypt --method=Aes128Cfb '
  'encrypt --qu' 'morvane-sealer-cli encrypt --quiet '
  'encrypt ~/my' 'morvane-sealer-cli encrypt ~/my\ notes.txt '
  'decrypt ~roo' 'morvane-sealer-cli decrypt ~root/'
)
keys=
for ((i = 0; i < ${#terminal_cases[@]}; i += 2)); do
  keys+="morvane-sealer-cli ${terminal_cases[i]}\t\x18l"
done
for with in library alone; do
  log=$tmp/bash-$with.log
  rc=$tmp/bashrc-$with
  {
    echo "PS1='$ '"
    if [ $with = library ]; then
      # The library's loader finds the completion in the prefix's data directory.
      echo "export XDG_DATA_DIRS=$(printf %q "$prefix/share")"
      echo "source $library"
    else
      echo "source $(printf %q "$bash_script")"
    fi
    echo "cd $(printf %q "$files")"
    echo "bind -x '\"\\C-xl\": printf \"%s\\n\" \"\$READLINE_LINE\" >>$(printf %q "$log"); READLINE_LINE=; READLINE_POINT=0'"
  } >"$rc"
  type_keys "${keys}exit\n" bash --rcfile "$rc" -i
  lines=()
  [ -f "$log" ] && mapfile -t lines <"$log"
  for ((i = 0; i < ${#terminal_cases[@]}; i += 2)); do
    typed=$(printf '%b' "${terminal_cases[i]}")
    same "bash ($with): morvane-sealer-cli $typed<Tab>" "${lines[i / 2]-(no line)}" \
      "${terminal_cases[i + 1]}"
  done
done

# 3. zsh: the file parses, and compinit takes it from a directory of fpath.
if command -v zsh >/dev/null; then
  check "zsh parses the completion" zsh -n "$zsh_script"
  fp=$tmp/fpath
  mkdir -p "$fp"
  cp "$zsh_script" "$fp/"
  loaded=$(zsh -f -c 'fpath=($1 $fpath); autoload -U compinit; compinit -u -D; print -r -- $_comps[morvane-sealer-cli]' \
    zsh "$fp" 2>"$tmp/compinit.err")
  same "compinit gives morvane-sealer-cli its completion" "$loaded" _morvane-sealer-cli
  same "compinit has nothing to say" "$(cat "$tmp/compinit.err")" ""

  # In a terminal: each Tab logs what the completion offers (M:) and the
  # line after it (B:).
  zlog=$tmp/zsh.log
  mkdir -p "$tmp/zdot"
  cat >"$tmp/zdot/.zshrc" <<EOF
fpath=($(printf %q "$fp") \$fpath)
autoload -U compinit && compinit -u -D
PS1='%% '
LISTMAX=10000  # list the matches without asking first
cd $(printf %q "$files")
compadd() {
  local -a hits
  if (( \${@[(I)-[OAD]*]} )); then builtin compadd "\$@"; return; fi
  builtin compadd -O hits "\$@"
  (( \$#hits )) && print -rl -- "\${hits[@]/#/M:}" >>$(printf %q "$zlog")
  builtin compadd "\$@"
}
_test_complete() {
  print -r -- "L:" >>$(printf %q "$zlog")
  zle complete-word
  print -r -- "B:\${BUFFER#morvane-sealer-cli }" >>$(printf %q "$zlog")
  BUFFER= CURSOR=0
}
zle -N _test_complete
bindkey '^I' _test_complete
EOF
  # Each case: the keys typed before Tab, what zsh offers (sorted, separated
  # by '|'), and the line it leaves.
  zsh_cases=(
    '' 'decrypt|encrypt|reseal|verify' ''
    '-' '--help|--version|-h' '-'
    'encrypt -' '--force|--method|--password-fd|--quiet|--recursive|-f|-q|-r' 'encrypt -'
    'decrypt -' '--force|--no-trash|--password-fd|--quiet|--recursive|-f|-q|-r' 'decrypt -'
    'verify -' '--password-fd' 'verify --password-fd='
    'reseal -' '--new-password-fd|--password-fd|--quiet|-q' 'reseal -'
    'encrypt --method=' '0|1|2|3|4|5|6|Aes128Cfb|Hex|Sealed|Shift3|Shift9|XorKey|XorNotKey' \
    'encrypt --method='
    'encrypt --method=se' 'Sealed' 'encrypt --method=Sealed '
    'encrypt --method ' '0|1|2|3|4|5|6|Aes128Cfb|Hex|Sealed|Shift3|Shift9|XorKey|XorNotKey' \
    'encrypt --method '
    'encrypt --password-fd=' '' 'encrypt --password-fd='
    'decrypt ' 'UPPER.ENC|a.enc|c:d.enc|my\ file.enc|sub' 'decrypt '
    'decrypt b' 'b.txt' 'decrypt b.txt '
    'decrypt my' 'my\ file.enc' 'decrypt my\ file.enc '
    'verify ' 'UPPER.ENC|a.enc|c:d.enc|my\ file.enc|sub' 'verify '
    'encrypt s' 'some.txt|sub' 'encrypt s'
    'encrypt -- -' '-dash.txt' 'encrypt -- -dash.txt '
  )
  zsh_keys=
  for ((i = 0; i < ${#zsh_cases[@]}; i += 3)); do
    zsh_keys+="morvane-sealer-cli ${zsh_cases[i]}\t"
  done
  ZDOTDIR=$tmp/zdot type_keys "${zsh_keys}exit\n" zsh -d -i
  # The log, one case a line: the matches, then the line.
  offered=()
  left=()
  if [ -f "$zlog" ]; then
    while IFS= read -r entry; do
      case $entry in
        L:) matches=() ;;
        M:*) matches+=("${entry#M:}") ;;
        B:*)
          offered+=("$(printf '%s\n' "${matches[@]}" | LC_ALL=C sort | paste -sd '|')")
          left+=("${entry#B:}")
          ;;
      esac
    done <"$zlog"
  fi
  for ((i = 0; i < ${#zsh_cases[@]}; i += 3)); do
    same "zsh offers for: morvane-sealer-cli ${zsh_cases[i]}<Tab>" "${offered[i / 3]-(nothing logged)}" \
      "${zsh_cases[i + 1]}"
    same "zsh leaves: morvane-sealer-cli ${zsh_cases[i]}<Tab>" "${left[i / 3]-(nothing logged)}" \
      "${zsh_cases[i + 2]}"
  done
else
  failed=$((failed + 1))
  echo "FAILED: zsh is not installed (scripts/install-deps.sh installs it)"
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
