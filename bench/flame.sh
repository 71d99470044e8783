#!/usr/bin/env bash
# Where the command-line tool's time goes, as flame graphs of its threads'
# whole lives (on the processor and off it) for three runs:
#
#   encrypt-256mib     one 256 MiB file, Aes128Cfb
#   encrypt-1000x4k    1,000 files of 4 KiB in one call, Aes128Cfb
#   decrypt-1000x4k    the same 1,000 containers decrypted in one call
#
#   bench/flame.sh [DIR] [SIZE_MIB] [SMALL_FILES]     (defaults /var/tmp, 256, 1000)
#
# Writes bench/flame/NAME.svg and NAME.txt. Open the SVG in a browser and hover a
# frame for its time. Width is thread time: every thread from start to end,
# so a run with three threads over 0.4 s is about 1.2 s wide. Blue frames on
# top of a stack are time off the processor and say why: "I/O wait (D)" is
# the thread waiting for the device (flushes, reading back), "sleep (S)" one
# thread waiting for another (a queue, a lock), "preempted" waiting for a
# core (the machine's other load). On a disk most of a small file's time is
# I/O wait under fsync: a graph of processor time alone would hide it.
# NAME.txt has each thread's totals and, from a second run under
# `perf trace -s`, the time spent in every system call per thread.
#
# DIR is where the files live (ext4 at /var/tmp here); perf's own data goes
# to /dev/shm so that it does not share the device with the run measured.
# Needs perf (linux-perf) and python3, a built tree (scripts/build.sh) and
# root or CAP_PERFMON for the scheduler tracepoint.
set -euo pipefail
cd "$(dirname "$0")/.."

DIR="${1:-/var/tmp}"
SIZE_MIB="${2:-256}"
SMALL="${3:-1000}"
CLI="$PWD/build/bin/morvane-sealer-cli"
OUT="$PWD/bench/flame"
[ -x "$CLI" ] || { echo "build first: scripts/build.sh" >&2; exit 2; }
command -v perf >/dev/null || { echo "needs perf (apt-get install linux-perf)" >&2; exit 2; }
if [ "$(id -u)" != 0 ] && [ "$(cat /proc/sys/kernel/perf_event_paranoid)" -gt -1 ]; then
  echo "bench/flame.sh: run as root (or with CAP_PERFMON): the scheduler tracepoint" \
    "needs it at perf_event_paranoid $(cat /proc/sys/kernel/perf_event_paranoid)" >&2
fi

W=$(mktemp -d "$DIR/sealer-flame-XXXXXX")
P=$(mktemp -d /dev/shm/sealer-perf-XXXXXX)
trap 'rm -rf "$W" "$P"' EXIT
FS=$(findmnt -n -o FSTYPE --target "$W" 2>/dev/null || stat -f -c %T "$W")
export XDG_DATA_HOME="$W/xdg" # decryption's trash: the bench's own, never the user's
mkdir -p "$OUT" "$XDG_DATA_HOME"
printf 'Bench1234Password\n' >"$W/pw"
PWFD=(--password-fd 3 --force --quiet)

head -c $((SIZE_MIB << 20)) /dev/urandom >"$W/master"
mkdir "$W/small-master"
for i in $(seq "$SMALL"); do head -c 4096 /dev/urandom >"$W/small-master/s$i"; done
cp -r "$W/small-master" "$W/small-enc"
"$CLI" encrypt --method Aes128Cfb "${PWFD[@]}" "$W"/small-enc/* 3<"$W/pw"

BUILD="$(git rev-parse --short HEAD)$(git diff --quiet HEAD -- src || echo '+changes')"

# profile NAME TITLE PREPARE COMMAND...: three runs of COMMAND, each after
# PREPARE (shell text) and sync: one timed alone, one recorded for the graph,
# one under perf trace for the system calls.
profile() {
  local name=$1 title=$2 prepare=$3
  shift 3
  echo "bench/flame.sh: $name" >&2
  local load start end
  load=$(cut -d' ' -f1-3 /proc/loadavg)
  eval "$prepare"
  sync
  start=$(date +%s.%N)
  "$@" 3<"$W/pw" >/dev/null
  end=$(date +%s.%N)

  # Every switch off the processor is kept (-c 1) with its stack, the
  # processor sampled 999 times a second; the buffer is large enough that a
  # burst of switches loses none (the "unsampled" column of NAME.txt).
  eval "$prepare"
  sync
  perf record -q -o "$P/perf.data" -m 32M --switch-events --call-graph dwarf,32768 \
    -c 1 -e cpu-clock/freq=999/ -e sched:sched_switch -- "$@" 3<"$W/pw" >/dev/null
  perf script -i "$P/perf.data" --no-inline --show-switch-events \
    -F comm,pid,tid,time,event,period,trace,ip,sym,dso 2>/dev/null |
    python3 bench/flamegraph.py --summary "$P/threads.txt" \
      --title "$title ($FS, build $BUILD, load $load)" >"$OUT/$name.svg"

  eval "$prepare"
  sync
  perf trace -s -o "$P/trace.txt" -- "$@" 3<"$W/pw" >/dev/null
  {
    echo "$title"
    echo "Directory $DIR ($FS), build $BUILD, $(uname -r), $(date -u '+%Y-%m-%d %H:%M UTC')"
    echo "Load average at the start: $load"
    awk -v a="$start" -v b="$end" 'BEGIN { printf "Wall clock of a run without perf: %.3f s\n\n", b - a }'
    echo "Thread time of the recorded run in ms (as in $name.svg):"
    cat "$P/threads.txt"
    echo
    echo "System calls of a third run (perf trace -s; msec is the time inside the call):"
    sed -e '/^$/N;/^\n$/D' "$P/trace.txt"
  } >"$OUT/$name.txt"
  rm -f "$P/perf.data" "$P/trace.txt" "$P/threads.txt"
}

F="$W/big"
S="$W/small"
# The batches name their files one by one (as a shell glob would), so that
# perf starts the tool itself.
PLAIN=() SEALED=()
for i in $(seq "$SMALL"); do PLAIN+=("$S/s$i") SEALED+=("$S/s$i.enc"); done
profile encrypt-256mib "Aes128Cfb encryption of one ${SIZE_MIB} MiB file" \
  "rm -f $F.enc; cp $W/master $F" \
  "$CLI" encrypt --method Aes128Cfb "${PWFD[@]}" "$F"
rm -f "$F" "$F.enc"
profile encrypt-1000x4k "Aes128Cfb encryption of $SMALL files of 4 KiB in one call" \
  "rm -rf $S; cp -r $W/small-master $S" \
  "$CLI" encrypt --method Aes128Cfb "${PWFD[@]}" "${PLAIN[@]}"
profile decrypt-1000x4k "Decryption of $SMALL Aes128Cfb containers of 4 KiB in one call" \
  "rm -rf $S $XDG_DATA_HOME/Trash; cp -r $W/small-enc $S" \
  "$CLI" decrypt "${PWFD[@]}" "${SEALED[@]}"
ls -l "$OUT"
