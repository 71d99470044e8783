# bash completion for morvane-sealer-cli                       -*- shell-script -*-
#
# The first word is a command (encrypt, decrypt, verify, reseal) or --help, -h,
# --version. After a command come its options and files: decrypt, verify and
# reseal offer containers
# (*.enc) and directories first, and every file only when no container
# matches; encrypt offers every file. --method takes a method's name or
# number, also as --method=NAME; after -- everything is a file.
#
# Works with the bash-completion library (its word splitting and ~user
# completion) and without it.

# Bash splits the line at the characters of COMP_WORDBREAKS, '=' and ':'
# among them; the program sees whole words. Sets words, cword and cur as the
# bash-completion library would: the pieces that touch across '=' or ':' are
# joined again, and cur ends at the cursor.
_morvane_sealer_cli_words()
{
    local line=${COMP_LINE:0:COMP_POINT} piece gap i
    words=()
    for ((i = 0; i <= COMP_CWORD; i++)); do
        piece=${COMP_WORDS[i]}
        gap=${line%%[![:space:]]*}
        line=${line:${#gap}}
        if ((i == COMP_CWORD)); then
            piece=$line
        elif [[ $line == "$piece"* ]]; then
            line=${line:${#piece}}
        else
            # The line does not read as its pieces: take the pieces as words.
            words=("${COMP_WORDS[@]}")
            cword=$COMP_CWORD
            cur=${COMP_WORDS[COMP_CWORD]}
            return
        fi
        if ((${#words[@]})) && [[ -z $gap && ($piece == [=:]* || ${words[-1]} == *[=:]) ]]; then
            words[-1]+=$piece
        else
            words+=("$piece")
        fi
    done
    cword=$((${#words[@]} - 1))
    cur=${words[cword]}
}

# $1 without its shell quoting, into the variable named $2: backslashes and
# quote characters removed as the shell removes them.
_morvane_sealer_cli_unquote()
{
    local text=$1 out= quote= c i
    for ((i = 0; i < ${#text}; i++)); do
        c=${text:i:1}
        if [[ -z $quote && ($c == \' || $c == \") ]]; then
            quote=$c
            continue
        fi
        if [[ -n $quote && $c == "$quote" ]]; then
            quote=
            continue
        fi
        if [[ $c == \\ && $quote != \' ]]; then
            ((i++))
            c=${text:i:1}
        fi
        out+=$c
    done
    printf -v "$2" '%s' "$out"
}

# Into the variable named $1, the part of the word being completed that
# readline leaves in place: bash replaces only the text after the last
# word-break character ('=', ':', ...), so the answers must not repeat what
# stands before it.
_morvane_sealer_cli_kept()
{
    printf -v "$1" '%s' ''
    local line=${COMP_LINE:0:COMP_POINT} piece=${COMP_WORDS[COMP_CWORD]} k
    local replaced=
    # An empty piece is a new word. A piece may itself end in a space the user
    # quoted ("a\ ", '"a '): the line ending in a space says nothing then.
    if [[ -n $piece ]]; then
        # The piece up to the cursor: the longest start of it that ends the line.
        for ((k = ${#piece}; k > 0; k--)); do
            if [[ $line == *"${piece:0:k}" ]]; then
                replaced=${piece:0:k}
                break
            fi
        done
    fi
    # A piece made of word-break characters only is not replaced itself.
    local breaks=${COMP_WORDBREAKS-$' \t\n"\'><=;|&(:'}
    [[ -n $replaced && -z ${replaced//["$breaks"]/} ]] && replaced=
    if [[ $cur == *"$replaced" ]]; then
        printf -v "$1" '%s' "${cur:0:${#cur}-${#replaced}}"
    fi
}

# COMPREPLY from whole-word answers: those that begin with what the word
# keeps ($1, unquoted), without it.
_morvane_sealer_cli_reply()
{
    local kept=$1 answer
    shift
    COMPREPLY=()
    for answer in "$@"; do
        [[ $answer == "$kept"* ]] && COMPREPLY+=("${answer:${#kept}}")
    done
}

# File names for the word $1 (as typed, quoting and all: compgen removes the
# quoting while completing). With "containers", the containers and the
# directories when any container matches, else every file.
_morvane_sealer_cli_files()
{
    local word=$1 want=${2-} noglob= IFS=$'\n'
    local -a found=()
    [[ $- == *f* ]] && noglob=1
    set -o noglob
    if [[ $want == containers ]]; then
        found=($(compgen -f -X '!*.[eE][nN][cC]' -- "$word"))
        if ((${#found[@]})); then
            local dir
            for dir in $(compgen -d -- "$word"); do
                [[ $dir == *.[eE][nN][cC] ]] || found+=("$dir")
            done
        fi
    fi
    ((${#found[@]})) || found=($(compgen -f -- "$word"))
    [[ -n $noglob ]] || set +o noglob
    ((${#found[@]})) || return
    # Readline quotes the names it inserts and ends directories with a slash.
    compopt -o filenames 2>/dev/null
    local kept
    _morvane_sealer_cli_kept kept
    _morvane_sealer_cli_unquote "$kept" kept
    _morvane_sealer_cli_reply "$kept" "${found[@]}"
}

# A value for the option $1 from the word $2, which begins with $3: the option
# and '=' when the value is in the same word.
_morvane_sealer_cli_value()
{
    local option=$1 head=$3 value=${2#"$3"} name
    local -a answers=()
    case $option in
        --method)
            local -a all=($methods) numbers=()
            local n
            for ((n = 0; n < ${#all[@]}; n++)); do
                numbers+=("$n")
            done
            for name in "${all[@]}" "${numbers[@]}"; do
                [[ $name == "$value"* ]] && answers+=("$head$name")
            done
            # The program takes the names in any case.
            if ((${#answers[@]} == 0)); then
                for name in "${all[@]}"; do
                    [[ ${name,,} == "${value,,}"* ]] && answers+=("$head$name")
                done
            fi
            ;;
    esac
    # --password-fd, --new-password-fd: a number of the caller's choosing,
    # nothing to offer.
    local kept
    _morvane_sealer_cli_kept kept
    _morvane_sealer_cli_reply "$kept" "${answers[@]}"
}

_morvane_sealer_cli()
{
    # What the program accepts (tests/cli/completion_tests.cpp holds these
    # lists against the program's own).
    local commands='encrypt decrypt verify reseal --help -h --version'
    local encrypt_options='--method --password-fd --force -f --recursive -r --quiet -q'
    local decrypt_options='--password-fd --force -f --recursive -r --no-trash --quiet -q'
    local verify_options='--password-fd'
    local reseal_options='--password-fd --new-password-fd --quiet -q'
    local value_options='--method --password-fd --new-password-fd'
    local methods='Hex Shift3 Shift9 XorKey XorNotKey Aes128Cfb Sealed'

    local cur prev words cword
    if declare -F _init_completion >/dev/null; then
        # Returns 1 where it has completed by itself (after a redirection).
        _init_completion -n =: || return
    else
        _morvane_sealer_cli_words
    fi
    COMPREPLY=()

    local -a answers=()
    local kept
    if ((cword == 1)); then
        local name
        for name in $commands; do
            [[ $name == "$cur"* ]] && answers+=("$name")
        done
        _morvane_sealer_cli_kept kept
        _morvane_sealer_cli_reply "$kept" "${answers[@]}"
        return
    fi

    local options
    case ${words[1]} in
        encrypt) options=$encrypt_options ;;
        decrypt) options=$decrypt_options ;;
        verify) options=$verify_options ;;
        reseal) options=$reseal_options ;;
        *) return ;;
    esac

    # The words before the cursor as the program reads them: an option that
    # takes a value takes the next word, whatever it is; -- ends the options.
    local i ended= pending=
    for ((i = 2; i < cword; i++)); do
        if [[ -n $pending ]]; then
            pending=
        elif [[ -z $ended ]]; then
            if [[ ${words[i]} == -- ]]; then
                ended=1
            elif [[ " $value_options " == *" ${words[i]} "* && " $options " == *" ${words[i]} "* ]]; then
                pending=${words[i]}
            fi
        fi
    done

    if [[ -n $pending ]]; then
        _morvane_sealer_cli_value "$pending" "$cur" ""
    elif [[ -z $ended && $cur == --*=* ]]; then
        local option=${cur%%=*}
        if [[ " $value_options " == *" $option "* && " $options " == *" $option "* ]]; then
            _morvane_sealer_cli_value "$option" "$cur" "$option="
        fi
    elif [[ -z $ended && $cur == -* ]]; then
        local name
        for name in $options; do
            [[ $name == "$cur"* ]] && answers+=("$name")
        done
        _morvane_sealer_cli_kept kept
        _morvane_sealer_cli_reply "$kept" "${answers[@]}"
    else
        if [[ $cur == \~* && $cur != */* ]]; then
            # ~user: a home directory.
            if declare -F _tilde >/dev/null; then
                _tilde "$cur" || return
            else
                local IFS=$'\n'
                COMPREPLY=($(compgen -P '~' -u -- "${cur#\~}"))
                if ((${#COMPREPLY[@]})); then
                    compopt -o filenames 2>/dev/null
                    return
                fi
            fi
        fi
        if [[ ${words[1]} == decrypt || ${words[1]} == verify || ${words[1]} == reseal ]]; then
            _morvane_sealer_cli_files "$cur" containers
        else
            _morvane_sealer_cli_files "$cur"
        fi
    fi
} &&
    complete -F _morvane_sealer_cli morvane-sealer-cli
