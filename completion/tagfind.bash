# bash completion for tagfind                                  -*- shell-script -*-
#
#   tagfind MAP -lotag|-hitag [SECOND]
#
# The map comes first: map files (any case of .map) and folders are offered,
# and every file only when none of those match, since a map may have any name.
# After the map come the option words; -lotag may be followed by any word to
# search both tags, and -hitag by -lotag.
#
# Self-contained: it needs bash alone, not the bash-completion package.

# Prints the word as the shell will read it, without expanding or running
# anything in it: an opening quote is dropped, and outside single quotes a
# backslash keeps the character after it.
_tagfind_dequote()
{
    local word=$1 out='' c i
    case $word in
        \'*)
            printf '%s' "${word:1}"
            return
            ;;
        \"*) word=${word:1} ;;
    esac
    for ((i = 0; i < ${#word}; i++)); do
        c=${word:i:1}
        if [[ $c == \\ ]] && ((i + 1 < ${#word})); then
            i=$((i + 1))
            c=${word:i:1}
        fi
        out+=$c
    done
    printf '%s' "$out"
}

_tagfind()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    COMPREPLY=()
    case $COMP_CWORD in
        1)
            local word
            word=$(_tagfind_dequote "$cur")
            # Quotes what it offers and marks folders with a slash; outside a
            # completion (as in the tests) there is nothing for it to set.
            compopt -o filenames 2>/dev/null
            # One name a line, neither split at blanks nor expanded as a
            # pattern; a folder named like a map is offered once.
            mapfile -t COMPREPLY < <({
                compgen -f -X '!*.[mM][aA][pP]' -- "$word"
                compgen -d -- "$word"
            } | LC_ALL=C sort -u)
            if ((${#COMPREPLY[@]} == 0)); then
                mapfile -t COMPREPLY < <(compgen -f -- "$word")
            fi
            ;;
        2)
            mapfile -t COMPREPLY < <(compgen -W '-lotag -hitag' -- "$cur")
            ;;
        3)
            # Only the letters A to Z are folded, as tagfind itself does.
            local option
            option=$(LC_ALL=C tr '[:upper:]' '[:lower:]' <<<"${COMP_WORDS[2]}")
            case $option in
                -lotag) mapfile -t COMPREPLY < <(compgen -W '-hitag' -- "$cur") ;;
                -hitag) mapfile -t COMPREPLY < <(compgen -W '-lotag' -- "$cur") ;;
            esac
            ;;
    esac
    return 0
}

complete -F _tagfind tagfind
