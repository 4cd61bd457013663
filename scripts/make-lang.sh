#!/usr/bin/env bash
# Makes the shipped language files data/lang/*.LNG from their editable sources data/lang/*.txt
# (UTF-8, line feeds), each in the code page its source names on a line of its own,
# "; code page=NAME ..." (a name iconv knows), with carriage return and line feed at every line
# end, as the program reads them. The code page line stays in the source.
set -euo pipefail

lang=$(cd "$(dirname "$0")/.." && pwd)/data/lang

crlf() { sed 's/$/\r/'; }
for source in "$lang"/*.txt; do
    code_page=$(sed -n 's/^; code page=\([A-Za-z0-9_-]*\).*$/\1/p' "$source" | head -n 1)
    if [ -z "$code_page" ]; then
        echo "$source names no code page (a line \"; code page=NAME\")" >&2
        exit 1
    fi
    target=${source%.txt}.LNG
    grep -v '^; code page=' "$source" | iconv -f UTF-8 -t "$code_page" | crlf > "$target"
    echo "Made $target ($code_page)"
done
