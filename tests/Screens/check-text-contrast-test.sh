#!/usr/bin/env bash
# Checks the floors check-text-contrast.sh holds texts to, one table row at a time: each case is a
# row as the contrast player writes it and whether the check must pass it. A row that fails must be
# named in the check's output.
#   check-text-contrast-test.sh CHECK_TEXT_CONTRAST
set -euo pipefail
check="$(realpath "$1")"
work="$(mktemp -d "${TMPDIR:-/tmp}/veldrin-contrast-test-XXXXXX")"
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

failures=0
# case WHAT PASSES PICTURE KIND WHERE TEXT RATIO COLOUR [COVERED]
case_() {
  local what="$1" passes="$2" output status=0
  printf '%s\t%s\t%s\t%s\t%s\t%s\t0,0 10x10\t%s\t%s\n' "$3" "$4" "$5" "$6" "$7" "$8" "${9:-}" "$7" >"$work/row.texts.tsv"
  output="$("$check" "$work/row.texts.tsv" 2>&1)" || status=$?
  if { [ "$passes" = yes ] && [ "$status" -eq 0 ] && [ -z "$output" ]; } ||
     { [ "$passes" = no ] && [ "$status" -ne 0 ] && [[ "$output" == *"\"$6\""* ]]; }; then
    echo "ok: $what"
  else
    echo "FAILED: $what (status $status, wanted it to pass: $passes)"
    echo "$output" | sed 's/^/  | /'
    failures=$((failures + 1))
  fi
}
case_ "body text at 4.5:1" yes menu.png plat::Label "" "Settings" 4.50 ffffff@1.00
case_ "body text just under 4.5:1" no menu.png plat::Label "" "Settings" 4.49 ffffff@1.00
case_ "a tinted title under 4.5:1" no hourly.png NBTintedLabel NBHourlyForecastViewController "Hourly Forecast" 4.01 5b99ab@1.00
case_ "a covered text, however faint" yes list.png plat::Label "" "Partly cloudy" 1.00 ffffff@1.00 covered
case_ "a control's glyph at 3:1" yes menu.png "icon plat::ImageView" "" "(glyph)" 3.00 0c3844@1.00
case_ "a control's glyph under 3:1" no menu.png "icon plat::ImageView" "" "(glyph)" 2.43 ffffff@1.00
case_ "a hint faded with its alpha at 3:1" yes menu.png plat::Label "" "Wherever you are" 3.05 131432@0.60
case_ "a hint faded with its alpha under 3:1" no menu.png plat::Label "" "Wherever you are" 1.67 ffffff@0.60
case_ "a text barely translucent is body text" no list.png plat::Label "" "light rain" 4.00 ffffff@0.90
case_ "the daily low at 3:1" yes daily.png plat::Label NBDailyForecastViewController "22°" 3.05 406b77@1.00
case_ "the daily high at 3:1" no daily.png plat::Label NBDailyForecastViewController "35°/" 3.05 5b99ab@1.00
case_ "a dry day's faded chance at 3:1" yes daily.png plat::Label NBDailyForecastViewController "Precip: 0%" 3.40 808080@1.00
case_ "a likely chance at 3.4:1" no daily.png plat::Label NBDailyForecastViewController "Precip: 40%" 3.40 ffffff@1.00
case_ "the first launch's choice not taken at 3:1" yes first-launch-search.1.png plat::Label "" "Current" 3.10 666666@1.00
case_ "the list's Current under 4.5:1" no list.png NBTintedLabel "Location List Collection View" "Current" 3.10 186f88@1.00
case_ "the alert banner in the service's colour" yes landing.png plat::Label NBExpandableAlertView "WIND ADVISORY" 3.49 f05514@1.00
case_ "a network's white mark on its tile of the share sheet" yes share.png "icon plat::ImageView" NBTapDetectingWindow "(glyph)" 1.84 ffffff@1.00
case_ "the share sheet's grey glyph under 3:1" no share.png "icon plat::ImageView" NBTapDetectingWindow "(glyph)" 2.90 595959@1.00
case_ "a white text under 4.5:1 on the share sheet" no share.png plat::Label NBTapDetectingWindow "Message" 4.00 ffffff@1.00
case_ "a white glyph of the app's own under 3:1" no menu.png "icon plat::ImageView" NBImageDropShadowButton "(glyph)" 2.43 ffffff@1.00

# Several tables: every failure of each is named, and the check fails.
printf 'a.png\tplat::Label\t\tOne\t2.00\tffffff@1.00\t0,0 1x1\t\t2.00\n' >"$work/a.texts.tsv"
printf 'b.png\tplat::Label\t\tTwo\t9.00\tffffff@1.00\t0,0 1x1\t\t9.00\nb.png\tplat::Label\t\tThree\t1.50\tffffff@1.00\t0,0 1x1\t\t1.50\n' >"$work/b.texts.tsv"
status=0
output="$("$check" "$work/a.texts.tsv" "$work/b.texts.tsv" 2>&1)" || status=$?
if [ "$status" -ne 0 ] && [[ "$output" == *'"One"'* ]] && [[ "$output" == *'"Three"'* ]] && [[ "$output" != *'"Two"'* ]]; then
  echo "ok: several tables"
else
  echo "FAILED: several tables (status $status)"; echo "$output" | sed 's/^/  | /'; failures=$((failures + 1))
fi

# A table that is not there fails the check, and is named.
status=0
output="$("$check" "$work/a.texts.tsv" "$work/missing.texts.tsv" 2>&1)" || status=$?
if [ "$status" -ne 0 ] && [[ "$output" == *"missing.texts.tsv: no table of texts"* ]]; then
  echo "ok: a missing table"
else
  echo "FAILED: a missing table (status $status)"; echo "$output" | sed 's/^/  | /'; failures=$((failures + 1))
fi
[ "$failures" -eq 0 ]
