#!/usr/bin/env bash
# Checks how play-screens.sh starts its stand-in, with stand-ins of the app and the weather service
# (small scripts) that start slowly and go on writing, die before their first line, fail with a
# message, or never print: a run that can work plays, and one that cannot says why, in bounded time.
# Then how it checks the texts of a script that asks for it, with a stand-in of the contrast player
# that writes a given table of texts: a text under its floor fails the script, and says which.
#   play-screens-test.sh PLAY_SCREENS
set -euo pipefail
player="$(realpath "$1")"
work="$(mktemp -d "${TMPDIR:-/tmp}/veldrin-screens-test-XXXXXX")"
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# The app: checks that the stand-in its --service names (the process id is the URL's path) is still
# running a second into the run, then writes the header of a 640 x 1136 PNG as its screenshot.
cat >"$work/veldrin" <<'APP'
#!/usr/bin/env bash
if [ -n "${FAKE_RECORD:-}" ]; then echo "app: VELDRIN_FIRST_LAUNCH=$VELDRIN_FIRST_LAUNCH $*" >>"$FAKE_RECORD"; fi
shot="" service=""
while [ $# -gt 0 ]; do
  case "$1" in --screenshot) shot="$2"; shift ;; --service) service="$2"; shift ;; esac
  shift
done
sleep 1
kill -0 "${service##*/}" 2>/dev/null || { echo "app: the stand-in is gone" >&2; exit 1; }
printf '\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x02\x80\0\0\x04\x70' >"$shot"
APP
# The service, as FAKE_STAND_IN says.
cat >"$work/weather-service" <<'SERVICE'
#!/usr/bin/env bash
trap 'exit 0' TERM
if [ -n "${FAKE_RECORD:-}" ]; then
  echo "service: $*" >>"$FAKE_RECORD"
  while [ $# -gt 0 ]; do
    case "$1" in --scenario | --failures) sed "s/^/${1#--}: /" "$2" >>"$FAKE_RECORD" ;; esac
    shift
  done
fi
case "$FAKE_STAND_IN" in
  slow) sleep 1.5; echo "http://127.0.0.1:9/$$"; sleep 0.3; echo "a line of its own later" ;;
  killed) sleep 0.2; kill -KILL $$ ;;
  fails) echo "weather-service: cannot listen on 127.0.0.1:0" >&2; exit 3 ;;
  silent) ;;
esac
while :; do sleep 0.1; done
SERVICE
# The contrast player: the app, writing FAKE_TABLE beside its screenshot as the table of its texts.
sed 's|^printf .*|&\nprintf "%s\\n" "$FAKE_TABLE" >"$shot.texts.tsv"|' "$work/veldrin" >"$work/contrast"
chmod +x "$work/veldrin" "$work/weather-service" "$work/contrast"
printf '# A script the stand-in of the app does not read.\nwait 1\n' >"$work/probe.script"
printf '# A script whose texts are checked.\n# text-contrast: check\nwait 1\n' >"$work/checked.script"

failures=0
# play STAND_IN SCRIPT [ENV...]: plays SCRIPT with the stand-in service of that kind and the ENV
# settings, bounded; sets `output` and `status`.
play() {
  local stand_in="$1" script="$2"
  shift 2
  status=0
  output="$(cd "$work" && env FAKE_STAND_IN="$stand_in" VELDRIN_STAND_IN_PATIENCE=3 "$@" timeout 60 \
    "$player" "$work/veldrin" "$work/weather-service" "$work/out" "$work/$script" 2>&1)" || status=$?
}
# verdict WHAT STATUS SAYS...: the player ended with STATUS (0, or any failure but the deadline's)
# and its output holds every SAYS.
verdict() {
  local what="$1" wanted="$2" good=false says
  shift 2
  if [ "$wanted" = 0 ]; then
    [ "$status" -eq 0 ] && good=true
  else
    [ "$status" -ne 0 ] && [ "$status" -ne 124 ] && good=true
  fi
  for says in "$@"; do [[ "$output" == *"$says"* ]] || good=false; done
  if $good; then
    echo "ok: $what"
  else
    echo "FAILED: $what (status $status)"
    echo "$output" | sed 's/^/  | /'
    failures=$((failures + 1))
  fi
}
# check WHAT STAND_IN STATUS SAYS...: the probe script with that stand-in service.
check() {
  local what="$1" stand_in="$2"
  shift 2
  play "$stand_in" probe.script
  verdict "$what" "$@"
}
check "a stand-in that starts slowly and writes on" slow 0 "1 passed, 0 failed"
check "a stand-in killed before its first line" killed 1 "probe.script: the stand-in did not start: it ended killed by signal 9 (KILL)"
check "a stand-in that fails with a message" fails 1 "weather-service: cannot listen on 127.0.0.1:0" \
  "probe.script: the stand-in did not start: it ended with status 3"
check "a stand-in that never prints" silent 1 "probe.script: the stand-in did not start: it printed no URL within 3 s"

# check_texts WHAT TABLE STATUS SAYS...: the checked script, played with the contrast player
# writing TABLE.
check_texts() {
  local what="$1" table="$2"
  shift 2
  play slow checked.script VELDRIN_STAND_IN_PATIENCE=30 FAKE_TABLE="$table" VELDRIN_TEXT_CONTRAST="$work/contrast"
  verdict "$what" "$@"
}
row() { printf 'checked.2.png\tplat::Label\t\t%s\t%s\tffffff@1.00\t0,0 10x10\t\t%s' "$1" "$2" "$2"; }
check_texts "texts that read at their floors" "$(row Boulder 4.60)" 0 "1 passed, 0 failed"
check_texts "a text under its floor" "$(row Boulder 2.43)" 1 '"Boulder"' "reads at 2.43:1" "checked: texts read under their floors"

# A script's header lines reach the stand-in and the app: the first of each, and every scenario and
# failure line; the script's screenshots are the tables a checked script is held to.
cat >"$work/headers.script" <<'SCRIPT'
# A script with every header.
# location: 47.6,-122.3 (Seattle)
# location: 1,1
# time: 1400000000 (a time)
# seed: 7
# options: --idiom pad --orientation portrait
# options: --idiom phone
# first-launch: show
# scenario: {"location": "*", "state": "snow"}
# scenario: {"location": "1", "state": "fog"}
# failures: [{"path": "/forecasts/", "status": 500, "times": 3}]
wait 1
SCRIPT
play slow headers.script FAKE_RECORD="$work/record" VELDRIN_STAND_IN_PATIENCE=30
want="$work/want"
{
  for run in 1 2; do
    echo "SERVICE"
    echo 'scenario: {"location": "*", "state": "snow"}'
    echo 'scenario: {"location": "1", "state": "fog"}'
    echo 'failures: [{"path": "/forecasts/", "status": 500, "times": 3}]'
    echo "app: VELDRIN_FIRST_LAUNCH= --home HOME --service URL --tiles URL --clock 1400000000 --location 47.6,-122.3 --idiom pad --orientation portrait --script $work/headers.script --screenshot $work/out/headers.$run.png"
  done
} >"$want"
# The temporary folders and the stand-in's address differ from run to run.
sed -E -e 's|^service: --port 0 --seed 7 --time 1400000000 --scenario [^ ]*/scenario.json --failures [^ ]*/failures.json$|SERVICE|' \
  -e 's|--home [^ ]*|--home HOME|; s|http://[^ ]*|URL|g' "$work/record" >"$work/got"
if cmp -s "$want" "$work/got"; then
  echo "ok: the header lines reach the stand-in and the app"
else
  echo "FAILED: the header lines reach the stand-in and the app (status $status)"
  diff "$want" "$work/got" | sed 's/^/  | /'
  failures=$((failures + 1))
fi
[ "$failures" -eq 0 ]
