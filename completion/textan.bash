# bash completion for textan                                -*- shell-script -*-
#
# The options are read, each time, from the --help of the textan being
# completed (in the C locale, whose option names are the same), so that an
# option is completed as soon as the program has it:
#   - an option line of --help is "  -o, --output=FILE   what it does", the
#     long form with its argument's name, the short one beside it;
#   - an argument named FILE is completed with file names;
#   - any other argument whose description lists its values, "a, b or c"
#     (after a colon, if there is one; a parenthesis is no value), is
#     completed with them: --sort and --format;
#   - an argument that lists none (a number) gets no completion.
# Whatever is not an option is a file, and so is everything after --.

# Prints one line for each option of the program $1: the option, a tab, the
# name of its argument (empty when it takes none), a tab, and the values that
# its description lists, separated by blanks.
_textan_options()
{
    LC_ALL=C "$1" --help 2>/dev/null | awk '
        function finish(   text, parts, n, i, values, value) {
            if (long == "" && short == "") return
            text = description
            gsub(/\([^)]*\)/, "", text)
            sub(/^[^:]*: /, "", text)
            sub(/[;.].*/, "", text)
            gsub(/,? or /, ", ", text)
            n = split(text, parts, / *, */)
            values = ""
            if (argument != "" && n > 1) {
                for (i = 1; i <= n; i++) {
                    value = parts[i]
                    gsub(/^ +| +$/, "", value)
                    if (value !~ /^[a-z][a-z0-9-]*$/) { values = ""; break }
                    values = values (values == "" ? "" : " ") value
                }
            }
            if (long != "") print long "\t" argument "\t" values
            if (short != "") print short "\t" argument "\t" values
            long = short = argument = description = ""
        }
        /^ +(-[A-Za-z0-9], )?--[a-z]/ {
            finish()
            line = $0
            sub(/^ +/, "", line)
            if (line ~ /^-[A-Za-z0-9], /) {
                short = substr(line, 1, 2)
                line = substr(line, 5)
            }
            match(line, /^--[a-z][a-z0-9-]*/)
            long = substr(line, 1, RLENGTH)
            line = substr(line, RLENGTH + 1)
            if (line ~ /^=[A-Z]/) {
                match(line, /^=[A-Z_]+/)
                argument = substr(line, 2, RLENGTH - 1)
                line = substr(line, RLENGTH + 1)
            }
            sub(/^ +/, "", line)
            description = line
            next
        }
        /^         *[^ -]/ && (long != "" || short != "") {
            line = $0
            sub(/^ +/, "", line)
            description = description " " line
            next
        }
        { finish() }
        END { finish() }'
}

_textan()
{
    local cur prev words cword split
    _init_completion -s || return

    # After --, every argument is a file.
    local i
    for ((i = 1; i < cword; i++)); do
        if [[ ${words[i]} == -- ]]; then
            _filedir
            return
        fi
    done

    local program=${words[0]} options option argument values
    options=$(_textan_options "$program")

    # The argument of the option before it (--sort=al, or -o FILE).
    if [[ $prev == -* ]]; then
        while IFS=$'\t' read -r option argument values; do
            [[ $option == "$prev" && -n $argument ]] || continue
            if [[ $argument == FILE ]]; then
                _filedir
            elif [[ -n $values ]]; then
                COMPREPLY=($(compgen -W "$values" -- "$cur"))
            fi
            return
        done <<<"$options"
    fi
    $split && return

    if [[ $cur == -* ]]; then
        local offered=()
        while IFS=$'\t' read -r option argument values; do
            if [[ $option == --* && -n $argument ]]; then
                offered+=("$option=")
            else
                offered+=("$option")
            fi
        done <<<"$options"
        COMPREPLY=($(compgen -W "${offered[*]} -" -- "$cur"))
        [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
        return
    fi

    _filedir
} &&
    complete -F _textan textan

# ex: filetype=sh
