#!/usr/bin/env bash
# End-to-end figures of the command-line tool, each measured side by side with
# the tool it is compared with in one hyperfine run (medians), printed as a
# ratio beside its goal, with the machine's load.
#
#   bench/e2e.sh [DIR] [SIZE_MIB] [SMALL_FILES]     (defaults /dev/shm, 256, 1000)
#
# E2E_ONLY=REGEX measures only the pairs whose name matches (and the peak
# memory only when "memory" matches); E2E_CLI=PATH measures another build.
#
# DIR is where the files live: /dev/shm (tmpfs) measures the program, a
# directory on a disk file system (ext4, say /var/tmp) measures it with the
# device in the loop. There every other tool is given the same durability
# (`sync FILE`, `dd conv=fsync`), because ours flushes each new file, drops
# its cached pages and reads it back from the device before giving it a name.
#
# Needs a built tree (scripts/build.sh). Installs hyperfine, age, jq, time and
# openssl when they are missing (Debian packages).
set -euo pipefail
cd "$(dirname "$0")/.."

DIR="${1:-/dev/shm}"
SIZE_MIB="${2:-256}"
SMALL="${3:-1000}"
CLI="${E2E_CLI:-$PWD/build/bin/morvane-sealer-cli}"
ONLY="${E2E_ONLY:-}"
[ -x "$CLI" ] || { echo "build first: scripts/build.sh" >&2; exit 2; }

need=()
command -v hyperfine >/dev/null || need+=(hyperfine)
command -v age >/dev/null || need+=(age)
command -v jq >/dev/null || need+=(jq)
[ -x /usr/bin/time ] || need+=(time)
command -v openssl >/dev/null || need+=(openssl)
if [ ${#need[@]} -gt 0 ]; then
  echo "bench/e2e.sh: installing ${need[*]} for the comparison" >&2
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" >/dev/null
fi

W=$(mktemp -d "$DIR/sealer-bench-XXXXXX")
trap 'rm -rf "$W"' EXIT
FS=$(stat -f -c %T "$W")
# Decryption moves containers to the trash: a trash of our own on the same
# file system, emptied before every run, never the user's.
export XDG_DATA_HOME="$W/xdg"
mkdir -p "$XDG_DATA_HOME"
EMPTY_TRASH="rm -rf $W/xdg/Trash"

printf 'Bench1234Password\n' > "$W/pw"
PWFD="--password-fd 3 --force --quiet"
KEY=00112233445566778899aabbccddeeff
IV=0f0e0d0c0b0a09080706050403020100
OSSL="openssl enc -aes-128-cfb -K $KEY -iv $IV"
age-keygen -o "$W/age.key" 2>/dev/null
RECIPIENT=$(age-keygen -y "$W/age.key")
if [ "$FS" = tmpfs ]; then
  SYNC="" DDSYNC="" SYNCED=""
else
  SYNC=" && sync" DDSYNC=" conv=fsync" SYNCED=" + sync"
fi
sync_of() { [ -n "$SYNC" ] && printf ' && sync %s' "$1" || true; }

head -c $((SIZE_MIB << 20)) /dev/urandom > "$W/master"
mkdir "$W/small-master"
for i in $(seq "$SMALL"); do head -c 4096 /dev/urandom > "$W/small-master/s$i"; done
head -c 1 /dev/urandom > "$W/one-master"

# Containers to decrypt, made once.
cp "$W/master" "$W/sealed"
"$CLI" encrypt --method Sealed $PWFD "$W/sealed" 3<"$W/pw"
cp "$W/master" "$W/master-age"
age -r "$RECIPIENT" -o "$W/master.age" "$W/master-age"
cp "$W/master" "$W/aes"
"$CLI" encrypt --method Aes128Cfb $PWFD "$W/aes" 3<"$W/pw"
cp -r "$W/small-master" "$W/small-enc"
"$CLI" encrypt --method Aes128Cfb $PWFD "$W"/small-enc/* 3<"$W/pw"

LOAD_BEFORE=$(uptime)
echo "Directory $DIR ($FS); ${SIZE_MIB} MiB files; $SMALL small files of 4 KiB"
echo "Load at the start: $LOAD_BEFORE"
echo

# pair NAME GOAL RUNS PREPARE_OURS OURS PREPARE_THEIRS THEIRS: both commands
# in one hyperfine run (one warm-up each, unless RUNS is given as "3 cold");
# prints both medians and ours / theirs.
pair() {
  local name=$1 goal=$2 runs=${3% cold} warmup=1
  [[ -z "$ONLY" || "$name" =~ $ONLY ]] || return 0
  [ "$3" = "$runs" ] || warmup=0
  hyperfine --style none --warmup "$warmup" --runs "$runs" --export-json "$W/h.json" \
    --prepare "$4" "$5" --prepare "$6" "$7" >/dev/null 2>"$W/h.err" ||
    { cat "$W/h.err" >&2; exit 1; }
  local ours theirs
  ours=$(jq '.results[0].median' "$W/h.json")
  theirs=$(jq '.results[1].median' "$W/h.json")
  printf '  %-44s %8.3f s %8.3f s   %5.2f  [<= %s]\n' "$name" "$ours" "$theirs" \
    "$(awk -v a="$ours" -v b="$theirs" 'BEGIN { print a / b }')" "$goal"
}

printf '  %-44s %10s %10s   %5s\n' "ours / theirs (medians)" ours theirs ratio
F="$W/f"
G="$W/g"
if [ "$FS" = tmpfs ]; then
  pair "Aes128Cfb encrypt / openssl enc" 0.4 5 \
    "rm -f $F.enc; cp $W/master $F" "$CLI encrypt --method Aes128Cfb $PWFD $F 3<$W/pw" \
    "rm -f $G; cp $W/master $F" "$OSSL -in $F -out $G"
else
  pair "Aes128Cfb encrypt / openssl enc + sync" 0.75 5 \
    "rm -f $F.enc; cp $W/master $F; sync" "$CLI encrypt --method Aes128Cfb $PWFD $F 3<$W/pw" \
    "rm -f $G; cp $W/master $F; sync" "$OSSL -in $F -out $G$(sync_of "$G")"
fi
pair "Aes128Cfb encrypt / age -r$SYNCED" 0.8 5 \
  "rm -f $F.enc; cp $W/master $F$SYNC" "$CLI encrypt --method Aes128Cfb $PWFD $F 3<$W/pw" \
  "rm -f $G; cp $W/master $F$SYNC" "age -r $RECIPIENT -o $G $F$(sync_of "$G")"
pair "Sealed encrypt / age -r$SYNCED" 1.0 5 \
  "rm -f $F.enc; cp $W/master $F$SYNC" "$CLI encrypt --method Sealed $PWFD $F 3<$W/pw" \
  "rm -f $G; cp $W/master $F$SYNC" "age -r $RECIPIENT -o $G $F$(sync_of "$G")"
pair "Sealed decrypt / age -d -i$SYNCED" 1.0 5 \
  "$EMPTY_TRASH; rm -f $F; cp $W/sealed.enc $F.enc$SYNC" "$CLI decrypt $PWFD $F.enc 3<$W/pw" \
  "rm -f $G; cp $W/master.age $F.age$SYNC" "age -d -i $W/age.key -o $G $F.age$(sync_of "$G")"
# Re-sealing in one run against the two runs it replaces (decrypt, then
# encrypt Sealed); the same password on both descriptors.
pair "Aes128Cfb reseal / decrypt + encrypt Sealed$SYNCED" 1.3 5 \
  "$EMPTY_TRASH; rm -f $F; cp $W/aes.enc $F.enc$SYNC" \
  "$CLI reseal --password-fd 3 --new-password-fd 4 --quiet $F.enc 3<$W/pw 4<$W/pw" \
  "$EMPTY_TRASH; rm -f $F; cp $W/aes.enc $F.enc$SYNC" \
  "$CLI decrypt $PWFD $F.enc 3<$W/pw && $CLI encrypt --method Sealed $PWFD $F 3<$W/pw"
for method in Shift3 XorKey; do
  pair "$method encrypt / dd bs=1M$DDSYNC" 1.5 5 \
    "rm -f $F.enc; cp $W/master $F$SYNC" "$CLI encrypt --method $method $PWFD $F 3<$W/pw" \
    "rm -f $G; cp $W/master $F$SYNC" "dd if=$F of=$G bs=1M status=none$DDSYNC"
done
S="$W/small"
# The loops run many seconds: no warm-up (every run starts from fresh copies).
pair "$SMALL x 4 KiB encrypt / openssl enc loop$SYNCED" 0.04 "3 cold" \
  "rm -rf $S; cp -r $W/small-master $S$SYNC" "$CLI encrypt --method Aes128Cfb $PWFD $S/* 3<$W/pw" \
  "rm -rf $S; cp -r $W/small-master $S$SYNC" \
  "for x in $S/*; do $OSSL -in \$x -out \$x.enc; done$(sync_of "$S/*")"
pair "$SMALL x 4 KiB decrypt / openssl enc -d loop$SYNCED" 0.04 "3 cold" \
  "$EMPTY_TRASH; rm -rf $S; cp -r $W/small-enc $S$SYNC" "$CLI decrypt $PWFD $S/* 3<$W/pw" \
  "rm -rf $S; cp -r $W/small-enc $S$SYNC" \
  "for x in $S/*; do $OSSL -d -in \$x -out \$x.dec; done$(sync_of "$S/*")"
pair "1-byte file, whole call / one openssl enc$SYNCED" 1.2 30 \
  "rm -f $F.enc; cp $W/one-master $F" "$CLI encrypt --method Aes128Cfb $PWFD $F 3<$W/pw" \
  "rm -f $G; cp $W/one-master $F" "$OSSL -in $F -out $G$(sync_of "$G")"

echo
echo "Load at the end:   $(uptime)"
[[ -z "$ONLY" || memory =~ $ONLY ]] || exit 0
echo
echo "Peak memory on a 1 GiB file (maximum resident set size; goals 32 MiB, Sealed 96 MiB):"
rm -rf "$W"/master* "$W"/sealed* "$W"/small* "$W/f" "$W/f.enc" "$W/g"
head -c $((1 << 30)) /dev/urandom > "$W/big"
for method in Aes128Cfb Sealed; do
  /usr/bin/time -f '%M' -o "$W/rss" "$CLI" encrypt --method "$method" $PWFD "$W/big" 3<"$W/pw"
  printf '  encrypt %-10s %8d KiB\n' "$method" "$(cat "$W/rss")"
  /usr/bin/time -f '%M' -o "$W/rss" "$CLI" decrypt $PWFD "$W/big.enc" 3<"$W/pw"
  printf '  decrypt %-10s %8d KiB\n' "$method" "$(cat "$W/rss")"
  rm -rf "$W/xdg/Trash"
done
