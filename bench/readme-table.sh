#!/usr/bin/env bash
# The Markdown table of README's performance section, made from the output
# of bench/e2e.sh: one column per run (named by its file system), each cell
# ours / theirs as a ratio with both medians, the goal beside it, the load
# and the peak memory below.
#
#   bench/readme-table.sh OUTPUT...          from saved outputs of bench/e2e.sh
#                                            (and of build/bench/window_gap)
#   bench/readme-table.sh --run [DIR [SIZE_MIB [SMALL_FILES]]]
#                                            runs bench/e2e.sh on /dev/shm and on
#                                            DIR (default /var/tmp) first, and
#                                            window_gap in DIR when built and
#                                            DISPLAY is set, keeping their
#                                            outputs in build/bench/
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = --run ]; then
  shift
  mkdir -p build/bench
  bench/e2e.sh /dev/shm "${2:-256}" "${3:-1000}" | tee build/bench/e2e-tmpfs.txt >&2
  bench/e2e.sh "${1:-/var/tmp}" "${2:-256}" "${3:-1000}" | tee build/bench/e2e-disk.txt >&2
  set -- build/bench/e2e-tmpfs.txt build/bench/e2e-disk.txt
  if [ -x build/bench/window_gap ] && [ -n "${DISPLAY:-}" ]; then
    SEALER_BENCH_DIR="${1:-/var/tmp}" build/bench/window_gap | tee build/bench/window-gap.txt >&2
    set -- "$@" build/bench/window-gap.txt
  fi
fi
[ $# -gt 0 ] || { sed -n '2,/^set /s/^# \{0,1\}//p' "$0" >&2; exit 2; }
BUILD="$(git rev-parse --short HEAD)$(git diff --quiet HEAD -- src || echo '+changes')"

python3 - "$BUILD" "$@" <<'EOF'
import re
import subprocess
import sys

FIGURE = re.compile(r"^  (.+?)\s+([\d.]+) s\s+([\d.]+) s\s+([\d.]+)\s+\[<= (.*)\]$")
MEMORY = re.compile(r"^  (encrypt|decrypt) (\S+)\s+(\d+) KiB$")
build, paths = sys.argv[1], sys.argv[2:]


def fs_of(directory):
    found = subprocess.run(["findmnt", "-n", "-o", "FSTYPE", "--target", directory],
                           capture_output=True, text=True).stdout.split()
    return found[-1] if found else "?"  # the last of the mounts stacked there


def key(name):
    # The same figure on a disk names the flush the other tool is given.
    return re.sub(r"( \+ sync| conv=fsync)$", "", name)


def shown(name):
    # The other tool's command in code type: "x / one `openssl enc` loop".
    m = re.match(r"^(.* / )(one )?((?:openssl|age|dd) .*?)( loop)?$", name)
    name = "%s%s`%s`%s" % (m.group(1), m.group(2) or "", m.group(3), m.group(4) or "") if m else name
    return name.replace("|", "\\|")


runs, order, gaps = [], [], []
for path in paths:
    run = {"figures": {}, "memory": {}, "load": ["?", "?"], "fs": path, "goals": (32, 96)}
    for line in open(path, encoding="utf-8"):
        line = line.rstrip("\n")
        m = re.match(r"^Directory (\S+) \((\S+)\); (\d+) MiB files; (\d+) small", line)
        if m:
            run.update(dir=m.group(1), fs=m.group(2), mib=m.group(3), small=m.group(4))
        m = re.match(r"^Load at the (start|end): .*load average: ([\d.]+)", line)
        if m:
            run["load"][m.group(1) == "end"] = m.group(2)
        m = re.search(r"goals (\d+) MiB, Sealed (\d+) MiB", line)
        if m:
            run["goals"] = (int(m.group(1)), int(m.group(2)))
        m = FIGURE.match(line)
        if m and m.group(1) != "ours / theirs (medians)":
            k = key(m.group(1))
            run["figures"][k] = m.groups()[1:]
            if k not in order:
                # A figure only one run has goes after the one before it there.
                before = list(run["figures"])[-2:-1]
                order.insert(order.index(before[0]) + 1 if before else len(order), k)
        m = MEMORY.match(line)
        if m:
            run["memory"][(m.group(2), m.group(1))] = int(m.group(3))
        m = re.match(r"^window_gap: (\d+) MiB in (\S+): .* longest gap ([\d.]+) ms", line)
        if m:
            gaps.append((fs_of(m.group(2)), m.group(1), m.group(3)))
    if "dir" not in run:
        continue  # not a run of bench/e2e.sh
    if run["fs"] == "ext2/ext3":  # what stat calls every ext file system
        run["fs"] = fs_of(run["dir"])
    runs.append(run)

print("Ours / theirs, medians of one hyperfine run of both commands per figure "
      "(lower is better); build %s." % build)
for r in runs:
    print("%s: `bench/e2e.sh %s %s %s`, load average %s at the start, %s at the end."
          % (r["fs"], r.get("dir", "?"), r.get("mib", "?"), r.get("small", "?"),
             r["load"][0], r["load"][1]))
if any(r["fs"] != "tmpfs" for r in runs):
    print("On a disk every other tool is followed by `sync FILE` (`dd` by `conv=fsync`).")
print()
print("| Figure | %s | goal |" % " | ".join(r["fs"] for r in runs))
print("|---|%s---|" % ("---|" * len(runs)))
for k in order:
    cells, goals = [], []
    for r in runs:
        f = r["figures"].get(k)
        cells.append("%s (%s s / %s s)" % (f[2], f[0], f[1]) if f else "")
        if f and "≤ " + f[3] not in goals:
            goals.append("≤ " + f[3])
    if len(goals) > 1:
        goals = ["%s %s" % (r["fs"], "≤ " + r["figures"][k][3]) for r in runs if k in r["figures"]]
    print("| %s | %s | %s |" % (shown(k), " | ".join(cells), ", ".join(goals)))
memory = [m for r in runs for m in r["memory"]]
for method, way in sorted(set(memory), key=memory.index):
    cells = ["%.1f MiB" % (r["memory"][(method, way)] / 1024) if (method, way) in r["memory"]
             else "" for r in runs]
    goal = runs[0]["goals"][1 if method == "Sealed" else 0]
    print("| Peak memory, %s %s of 1 GiB | %s | ≤ %d MiB |" % (way, method, " | ".join(cells), goal))
for mib in sorted({g[1] for g in gaps}, key=int):
    cells = [", ".join("%s ms" % g[2] for g in gaps if g[:2] == (r["fs"], mib)) for r in runs]
    print("| Window's longest event gap, Shift3 encrypt of %s MiB | %s | ≤ 50 ms |"
          % (mib, " | ".join(cells)))
EOF
