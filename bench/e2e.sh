#!/usr/bin/env bash
# End-to-end throughput of the command-line tool, side by side in one run with
# `dd bs=1M` (the floor for read-transform-write) and `openssl enc -aes-128-cfb`
# (the same primitive), plus peak memory on a 1 GiB file.
#
#   bench/e2e.sh [SIZE_MIB] [HEX_SIZE_MIB]     (defaults 256 and 64)
#
# Files live in /dev/shm so that the disk does not dominate. Needs a built tree
# (scripts/build.sh); installs hyperfine, time and openssl when missing.
set -euo pipefail
cd "$(dirname "$0")/.."

SIZE_MIB="${1:-256}"
HEX_MIB="${2:-64}"
CLI="$PWD/build/bin/morvane-sealer-cli"
[ -x "$CLI" ] || { echo "build first: scripts/build.sh" >&2; exit 2; }

need=()
command -v hyperfine >/dev/null || need+=(hyperfine)
[ -x /usr/bin/time ] || need+=(time)
command -v openssl >/dev/null || need+=(openssl)
if [ ${#need[@]} -gt 0 ]; then
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" >/dev/null
fi

WORK=$(mktemp -d /dev/shm/sealer-bench-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
PW="$WORK/password"
printf 'Bench1234Password\n' > "$PW"
KEY=00112233445566778899aabbccddeeff
IV=0f0e0d0c0b0a09080706050403020100

head -c $((SIZE_MIB << 20)) /dev/urandom > "$WORK/master"
head -c $((HEX_MIB << 20)) /dev/urandom > "$WORK/master-hex"

results="$WORK/results"
: > "$results"

# time_it NAME PREPARE COMMAND: mean seconds of COMMAND over several runs.
time_it() {
  local name=$1 prepare=$2 cmd=$3
  hyperfine --style none --warmup 1 --runs 5 --prepare "$prepare" "$cmd" \
    --export-json "$WORK/h.json" >/dev/null
  local mean
  mean=$(grep -o '"mean": *[0-9.e-]*' "$WORK/h.json" | head -1 | sed 's/.*: *//')
  printf '%s %s\n' "$name" "$mean" >> "$results"
  printf '  %-28s %8.3f s\n' "$name" "$mean"
}

echo "Files: ${SIZE_MIB} MiB (Hex: ${HEX_MIB} MiB) in /dev/shm; mean of 5 runs"
time_it dd "cp $WORK/master $WORK/f" "dd if=$WORK/f of=$WORK/g bs=1M status=none"
time_it dd-hex "cp $WORK/master-hex $WORK/f" "dd if=$WORK/f of=$WORK/g bs=1M status=none"
time_it openssl-enc "cp $WORK/master $WORK/f" \
  "openssl enc -aes-128-cfb -K $KEY -iv $IV -in $WORK/f -out $WORK/g"
time_it openssl-dec "cp $WORK/master $WORK/f" \
  "openssl enc -d -aes-128-cfb -K $KEY -iv $IV -in $WORK/f -out $WORK/g"

for method in Aes128Cfb Shift3 Shift9 XorKey XorNotKey Hex; do
  src="$WORK/master"
  [ "$method" = Hex ] && src="$WORK/master-hex"
  # A container to decrypt, made once.
  cp "$src" "$WORK/c"
  "$CLI" encrypt --method "$method" --password-fd 3 --quiet "$WORK/c" 3<"$PW"
  mv "$WORK/c.enc" "$WORK/container-$method"
  time_it "encrypt-$method" "rm -f $WORK/f.enc; cp $src $WORK/f" \
    "$CLI encrypt --method $method --password-fd 3 --quiet $WORK/f 3<$PW"
  time_it "decrypt-$method" "rm -f $WORK/f; cp $WORK/container-$method $WORK/f.enc" \
    "$CLI decrypt --password-fd 3 --quiet $WORK/f.enc 3<$PW"
done

mean() { awk -v n="$1" '$1 == n { print $2 }' "$results"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

echo
echo "Ratios (lower is better; target in brackets):"
printf '  %-28s %6s  [<= 0.50]\n' "Aes128Cfb encrypt / openssl" \
  "$(ratio "$(mean encrypt-Aes128Cfb)" "$(mean openssl-enc)")"
printf '  %-28s %6s  [<= 0.50]\n' "Aes128Cfb decrypt / openssl" \
  "$(ratio "$(mean decrypt-Aes128Cfb)" "$(mean openssl-dec)")"
for method in Shift3 Shift9 XorKey XorNotKey; do
  for dir in encrypt decrypt; do
    printf '  %-28s %6s  [<= 2.50]\n' "$method $dir / dd" \
      "$(ratio "$(mean "$dir-$method")" "$(mean dd)")"
  done
done
for dir in encrypt decrypt; do
  printf '  %-28s %6s  (Hex on %s MiB)\n' "Hex $dir / dd" \
    "$(ratio "$(mean "$dir-Hex")" "$(mean dd-hex)")" "$HEX_MIB"
done

echo
echo "Peak memory on a 1 GiB file (maximum resident set size):"
rm -f "$WORK"/master "$WORK"/master-hex "$WORK"/container-* "$WORK"/f* "$WORK"/g
head -c $((1 << 30)) /dev/urandom > "$WORK/big"
for method in Aes128Cfb Shift3; do
  /usr/bin/time -f '%M' -o "$WORK/rss" \
    "$CLI" encrypt --method "$method" --password-fd 3 --quiet "$WORK/big" 3<"$PW"
  printf '  encrypt %-10s %8d KiB\n' "$method" "$(cat "$WORK/rss")"
  /usr/bin/time -f '%M' -o "$WORK/rss" \
    "$CLI" decrypt --password-fd 3 --quiet "$WORK/big.enc" 3<"$PW"
  printf '  decrypt %-10s %8d KiB\n' "$method" "$(cat "$WORK/rss")"
done
