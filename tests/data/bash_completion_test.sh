#!/usr/bin/env bash
# The bash completion against the built program: what each typed line completes to.
# Usage: bash_completion_test.sh PROGRAM COMPLETION_FILE
set -uo pipefail
program=$(realpath "$1")
completion=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The program under its installed name; its list of game systems is a fixed one, so that the
# ids are known whatever systems the program has.
mkdir -p "$work/bin" "$work/cwd/logs" "$work/cwd/lore"
cat >"$work/bin/tablelink" <<SH
#!/bin/sh
if [ "\$1 \$2" = "roll --list-systems" ]; then
    printf 'Cthulhu7th\tクトゥルフ神話TRPG 第7版\nCthulhu\tクトゥルフ神話TRPG\nSwordWorld2.5\tソード・ワールド2.5\n'
    exit 0
fi
exec "$program" "\$@"
SH
chmod +x "$work/bin/tablelink"
export PATH="$work/bin:$PATH"
cd "$work/cwd" || exit 1
# shellcheck source=/dev/null
. "$completion"

failures=0
# expect LINE WORD...: completing the last word of LINE offers exactly the WORDs.
expect() {
    local line=$1
    shift
    read -ra COMP_WORDS <<<"$line"
    [[ $line == *' ' ]] && COMP_WORDS+=('')
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _tablelink tablelink "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    local got wanted
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | sort | tr '\n' ' ')
    wanted=$(printf '%s\n' "$@" | sed '/^$/d' | sort | tr '\n' ' ')
    if [ "$got" != "$wanted" ]; then
        echo "FAIL '$line': got [$got], wanted [$wanted]"
        failures=$((failures + 1))
    fi
}

expect 'tablelink ' serve join roll verify --help --version
expect 'tablelink j' join
expect 'tablelink serve --no-' --no-limits --no-log --no-stdin
expect 'tablelink join --re' --reconnect
expect 'tablelink serve --re'
expect 'tablelink roll --di' --dice
expect 'tablelink join --port 2000 --js' --json
expect 'tablelink serve --port '
expect 'tablelink join --name '
expect 'tablelink serve --encoding ' utf-8 shift-jis
expect 'tablelink join --encoding s' shift-jis
expect 'tablelink serve --system ' Cthulhu7th Cthulhu SwordWorld2.5
expect 'tablelink roll --system Cth' Cthulhu7th Cthulhu
expect 'tablelink serve --log-dir l' logs lore
expect 'tablelink serve --log-dir lo' logs lore
expect 'tablelink serve --listen 127' 127.0.0.1
expect 'tablelink serve --listen 0.' 0.0.0.0
expect 'tablelink serve --li' --listen
expect 'tablelink roll -- --'
expect 'tablelink --json '
expect 'tablelink verify l' logs lore
expect 'tablelink verify --h' --help

if [ "$failures" -ne 0 ]; then
    echo "$failures case(s) failed"
    exit 1
fi
echo "all cases passed"
