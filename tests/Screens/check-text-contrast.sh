#!/usr/bin/env bash
# Checks the text tables the contrast player (screen-text-contrast.cpp) writes beside screenshots:
# every text that shows must read at its floor against the pixels round its letters, the worst
# part of them (the table's contrast column), or the check fails and names it. Texts marked
# "covered" (something lies over them) are left out.
#   check-text-contrast.sh TABLE...
#
# Floors: 4.5:1 for a text; 3:1 for a control's glyph (an "icon" row), for a text faded on purpose
# with its alpha (shown at under 0.85: a hint, a dry day's figures, a unit not chosen, a title a
# strip has mostly faded out at its edge), and for the texts below, faded on purpose in an opaque
# colour, which the player cannot tell from any other. A brand's own colours are not checked: the
# alert banner's, and the share sheet's tiles of the networks, each with its white mark.
# Below, per line: the picture's name, where the text is (the player's "where" column), the text
# itself and its colour (the colour column), each an extended regular expression, then the floor
# ("none": not checked) and why.
set -euo pipefail
IFS= read -r -d '' floors <<'FLOORS' || :
.*	^NBExpandableAlertView$	.*	.*	none	the alert banner wears the colour the weather service gives the alert
.*	^NBDailyForecastViewController$	^(-?[0-9]+|--)°$	.*	3	the daily low, fainter than the high
.*	^NBDailyForecastViewController$	^Precip: 0%$	.*	3	a dry day's chance, faded to half
^first-launch	.*	^Current$	.*	3	the choice not taken, faded to 40 %
.*	^NBTapDetectingWindow$	^[(]glyph[)]$	^ffffff@	none	the share sheet's networks: each one's white mark on its tile of its brand's colour
FLOORS
floors="${floors%$'\n'}"
[ $# -gt 0 ] || { echo "usage: check-text-contrast.sh TABLE..." >&2; exit 2; }
# A screenshot without its table was not measured: that fails too.
for table in "$@"; do
  [ -f "$table" ] || { echo "$table: no table of texts (was the screenshot measured?)"; exit 1; }
done
awk -F'\t' -v floors="$floors" '
BEGIN {
    n = split(floors, lines, "\n")
    for (i = 1; i <= n; i++) {
        split(lines[i], f, "\t")
        picture[i] = f[1]; where[i] = f[2]; text[i] = f[3]; colour[i] = f[4]; floor[i] = f[5]
    }
}
$8 == "covered" { next }
{
    alpha = $6; sub(/^[^@]*@/, "", alpha)
    wanted = 4.5
    if ($2 ~ /^icon / || alpha + 0 < 0.85)
        wanted = 3
    for (i = 1; i <= n; i++) {
        if ($1 ~ picture[i] && $3 ~ where[i] && $4 ~ text[i] && $6 ~ colour[i]) {
            wanted = floor[i]
            break
        }
    }
    if (wanted != "none" && $5 + 0 < wanted + 0) {
        printf "%s: \"%s\" (%s, %s) reads at %s:1, under its floor of %s:1\n", $1, $4, ($3 == "" ? $2 : $3), $6, $5, wanted
        failed = 1
    }
}
END { exit failed }
' "$@"
