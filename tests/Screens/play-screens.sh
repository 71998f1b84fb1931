#!/usr/bin/env bash
# Plays every screen script of this folder headless against the weather-service stand-in on a
# fixed clock, twice, and checks that each run writes a PNG of the screen its start options give
# (640 x 1136 for the phone) and that the two runs write the same bytes. The PNGs stay in OUT_DIR to be looked at. Given scripts, it plays only those.
#   play-screens.sh VELDRIN WEATHER_SERVICE OUT_DIR [SCRIPT...]
# VELDRIN_STAND_IN_PATIENCE: how many seconds a stand-in may take to start (120).
# VELDRIN_TEXT_CONTRAST: the contrast player (screen-text-contrast). A script with the header line
# "# text-contrast: check" then plays its second run with it, which draws the same bytes and
# writes a table of its texts beside each screenshot, and every text in them must read at its floor
# (check-text-contrast.sh).
set -euo pipefail
# Starting a program costs more than anything the player itself does (tens of milliseconds of CPU
# on a busy machine, several in every run of a script), so it reads and reckons with the shell's
# own commands, and starts a program only for what the shell cannot do.
service="$2" out="$3"
# The app plays from OUT_DIR, so the programs and a script named relative to here are made
# absolute first, all at once.
with_contrast=0
if [ -n "${VELDRIN_TEXT_CONTRAST:-}" ]; then with_contrast=1; fi
folder="${0%/*}"
if [ "$folder" = "$0" ]; then folder=.; fi
mapfile -t paths < <(realpath -- "$folder" "$1" ${VELDRIN_TEXT_CONTRAST:+"$VELDRIN_TEXT_CONTRAST"} "${@:4}")
[ ${#paths[@]} -eq $((2 + with_contrast + $# - 3)) ] || exit 1
here="${paths[0]}" veldrin="${paths[1]}" contrast=""
if [ "$with_contrast" = 1 ]; then contrast="${paths[2]}"; fi
scripts=("${paths[@]:$((2 + with_contrast))}")
if [ ${#scripts[@]} -eq 0 ]; then scripts=("$here"/*.script); fi
# A script's header names what it shows; without one, Boulder on 2014-12-08 00:53:20 UTC (the
# service's fixed time too) with seed 1.
#   # location: LAT,LON   the device's position, or "none" for a device without a fix
#   # time: EPOCH         the app's clock and the service's
#   # seed: N             the service's seed
#   # options: ...        extra start options, e.g. "--idiom pad" (a 2048 x 1536 screen, or
#                         1536 x 2048 with "--orientation portrait")
#   # first-launch: show  the app shows its first-launch flow (else every run starts as after it,
#                         with VELDRIN_FIRST_LAUNCH=seen)
#   # text-contrast: check  the texts of its screenshots are checked (see VELDRIN_TEXT_CONTRAST)
default_location=40.015,-105.27 default_clock=1418000000 default_seed=1
# Reads a script: the first word of the first line of each header ("# NAME: WORD ..."), the rest
# of the first "# options: " line and of every "# program: ", "# scenario: " and "# failures: "
# line, and the names of its screenshots.
read_script() {
  local line
  header=() program="" options_line="" options_seen="" scenario_lines="" failures_lines="" shots=()
  while IFS= read -r line || [ -n "$line" ]; do
    if [[ $line =~ ^#\ ([a-z-]+):\ *([^ ]*) ]] && [ -z "${header[${BASH_REMATCH[1]}]+seen}" ]; then
      header[${BASH_REMATCH[1]}]="${BASH_REMATCH[2]}"
    fi
    case "$line" in
      "# program: "*) program+="${program:+$'\n'}${line#"# program: "}" ;;
      "# options: "*) if [ -z "$options_seen" ]; then options_line="${line#"# options: "}" options_seen=1; fi ;;
      "# scenario: "*) scenario_lines+="${line#"# scenario: "}"$'\n' ;;
      "# failures: "*) failures_lines+="${line#"# failures: "}"$'\n' ;;
      "screenshot "*) if [[ $line =~ ^screenshot\ +([^ ]*) ]]; then shots+=("${BASH_REMATCH[1]}"); fi ;;
    esac
  done <"$1"
}
declare -A header
mkdir -p "$out"
out="$(cd "$out" && pwd)"

# One stand-in per run, so a weather state one script pins never shows in another, and each run
# meets the same service. A script names its states in a header line "# scenario: JSON" (the
# stand-in's pin format) and the requests that fail in "# failures: JSON" (its failure rules; with
# "times" a rule fails only that many requests, so the service answers again afterwards).
#
# The stand-in prints the URL it listens on as its first line. Its output goes to a file, read
# until that line is whole: a FIFO would pair the reader with any writer of it still open (a
# process of the run before, leaving) and end at once when that one closes it, and would kill the
# stand-in at its next line once the reader is gone. On a loaded machine the start can take long:
# the line is waited for up to VELDRIN_STAND_IN_PATIENCE seconds (120). A stand-in that ends
# first, or prints something else, fails the script with its status; its standard error is the
# script's, so its own message stands above.
service_pid=""
# The run's scratch (the stand-in's files, each run's home) in one folder under the temporary
# folder the environment names, removed however the player ends: done, failed, or stopped by a
# signal (ctest's time-out sends TERM).
work="$(mktemp -d "${TMPDIR:-/tmp}/veldrin-screens-XXXXXX")"
scenario="$work/scenario.json"
failures="$work/failures.json"
service_out="$work/service-out"
patience="${VELDRIN_STAND_IN_PATIENCE:-120}"
# The wait between two looks at the stand-in's first line: a read that times out on a pipe of the
# player's own, which nothing writes to (a program's `sleep` started a few times a run costs more).
mkfifo "$work/tick"
exec {tick}<>"$work/tick"
# How a process ended, from the status the shell gives it.
ending() { if [ "$1" -gt 128 ]; then echo "killed by signal $(($1 - 128)) ($(kill -l "$(($1 - 128))" 2>/dev/null || echo unknown))"; else echo "with status $1"; fi; }
# A stand-in that is gone before it is stopped ended on its own during the run: said, with how.
stop_service() {
  if [ -n "$service_pid" ]; then
    local status=0
    if kill "$service_pid" 2>/dev/null; then
      wait "$service_pid" 2>/dev/null || true
    else
      wait "$service_pid" 2>/dev/null || status=$?
      echo "the stand-in ended $(ending "$status") before the run did"
    fi
  fi
  service_pid=""
}
trap 'stop_service; rm -rf "$work"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
# Starts the stand-in for the script read last (read_script), with its scenario and failure lines.
start_service() {
  local given=() said="${1##*/}: the stand-in did not start:"
  if [ -n "$scenario_lines" ]; then printf '%s' "$scenario_lines" >"$scenario" && given=(--scenario "$scenario"); fi
  if [ -n "$failures_lines" ]; then printf '%s' "$failures_lines" >"$failures" && given+=(--failures "$failures"); fi
  : >"$service_out"
  "$service" --port 0 --seed "$seed" --time "$clock" "${given[@]}" >"$service_out" {tick}>&- &
  service_pid=$!
  local deadline=$((SECONDS + patience))
  url=""
  # `read` succeeds only on a line that ends: a line still being written is read again.
  until IFS= read -r url <"$service_out"; do
    if ! kill -0 "$service_pid" 2>/dev/null; then
      local status=0
      wait "$service_pid" || status=$?
      service_pid=""
      echo "$said it ended $(ending "$status") (its own message, if any, is above)"
      exit 1
    fi
    if [ "$SECONDS" -ge "$deadline" ]; then
      echo "$said it printed no URL within $patience s (its own message, if any, is above)"
      exit 1
    fi
    read -r -t 0.05 -u "$tick" _ || :
  done
  case "$url" in
    http://*) ;;
    *) echo "$said its first line is \"$url\", not its URL"; exit 1 ;;
  esac
}

passed=0 failed=0
for script in "${scripts[@]}"; do
  name="${script##*/}" name="${name%.script}"
  read_script "$script"
  location="${header[location]:-$default_location}" clock="${header[time]:-$default_clock}" seed="${header[seed]:-$default_seed}"
  position=(--location "$location")
  first_launch=seen
  if [ "${header[first-launch]:-}" = show ]; then first_launch=""; fi
  if [ "$location" = none ]; then position=(); fi
  read -r -a options <<<"$options_line"
  # The pixel size of the screen the options give.
  width=640 height=1136
  if [[ " ${options[*]} " == *" --idiom pad "* ]]; then
    width=2048 height=1536
    if [[ " ${options[*]} " == *" --orientation portrait "* ]]; then width=1536 height=2048; fi
  fi
  # The tables of texts the second run writes, when it is the contrast player's: one per screenshot.
  tables=()
  if [ -n "$contrast" ] && [ "${header[text-contrast]:-}" = check ]; then
    for shot in ${shots[@]+"${shots[@]}"}; do tables+=("$out/$shot.texts.tsv"); done
    tables+=("$out/$name.2.png.texts.tsv")
  fi
  # A run that fails must not pass on the PNGs (or tables) an earlier one left. Each run has a home
  # of its own, made afresh for each script.
  rm -rf "$out/$name.1.png" "$out/$name.2.png" ${tables[@]+"${tables[@]}"} "$work/home.1" "$work/home.2"
  mkdir "$work/home.1" "$work/home.2"
  runs_failed=0
  for run in 1 2; do
    start_service "$script"
    exe="$veldrin" tiles=(--tiles "$url")
    if [ "$run" = 2 ] && [ ${#tables[@]} -gt 0 ]; then exe="$contrast"; fi
    # A script may play another executable of the build (a widget) named in a "# program:" line.
    if [ -n "$program" ]; then exe="${veldrin%/*}/$program" tiles=(); fi
    home="$work/home.$run"
    # A script's own screenshots (named relative to the working folder) land beside the final one.
    # The cloud store is shared by the apps of a machine: each run gets its own, so no run sees
    # another's locations.
    if ! (cd "$out" && VELDRIN_CLOUD_DIR="$home/cloud" VELDRIN_FIRST_LAUNCH="$first_launch" "$exe" --home "$home" --service "$url" "${tiles[@]}" --clock "$clock" \
        "${position[@]}" "${options[@]}" --script "$script" --screenshot "$out/$name.$run.png" {tick}>&-); then
      echo "$name: run $run failed"; runs_failed=1
    fi
    stop_service
  done
  # The PNG's width and height, the two big-endian words after its signature and chunk head.
  size=""
  if [ -f "$out/$name.1.png" ]; then
    read -r -a words < <(od -An -tu4 --endian=big -j16 -N8 "$out/$name.1.png" 2>/dev/null) || :
    size="${words[*]}"
  fi
  if [ "$runs_failed" -ne 0 ]; then
    failed=$((failed + 1))
  elif [ "$size" != "$width $height" ]; then
    echo "$name: not a $width x $height PNG"; failed=$((failed + 1))
  elif ! cmp -s "$out/$name.1.png" "$out/$name.2.png"; then
    echo "$name: two runs drew different screens"; failed=$((failed + 1))
  elif [ ${#tables[@]} -gt 0 ] && ! "$here/check-text-contrast.sh" "${tables[@]}"; then
    echo "$name: texts read under their floors"; failed=$((failed + 1))
  else
    passed=$((passed + 1))
  fi
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
