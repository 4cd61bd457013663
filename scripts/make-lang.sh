#!/usr/bin/env bash
# Makes the shipped language files data/lang/*.LNG from their editable sources data/lang/*.txt
# (UTF-8, line feeds): the Russian file in Windows-1251, the English one in ASCII, both with
# carriage return and line feed at every line end, as the program reads them.
set -euo pipefail

lang=$(cd "$(dirname "$0")/.." && pwd)/data/lang

crlf() { sed 's/$/\r/'; }
iconv -f UTF-8 -t CP1251 "$lang/Russian.txt" | crlf > "$lang/Russian.LNG"
iconv -f UTF-8 -t ASCII "$lang/English.txt" | crlf > "$lang/English.LNG"
echo "Made $lang/Russian.LNG and $lang/English.LNG"
