#!/usr/bin/env python3
"""Draw an SVG flame graph of wall-clock thread time from `perf script` output.

    perf record --call-graph dwarf --switch-events \
        -c 1 -e cpu-clock/freq=999/ -e sched:sched_switch -- COMMAND
    perf script --no-inline --show-switch-events \
        -F comm,pid,tid,time,event,period,trace,ip,sym,dso \
        | bench/flamegraph.py --title TITLE [--summary FILE] [--folded FILE] > graph.svg

(-c 1 keeps every switch; the processor is sampled 999 times a second.)

Every thread's life is drawn, not only its time on a processor: a cpu-clock
sample stands for its period on the processor, and the time between a thread
leaving the processor (sched:sched_switch, with its stack) and coming back
(the switch-in record) is drawn as that stack with a blue frame on top that
says why it waited: I/O (state D, e.g. a flush), sleep (state S, e.g. a lock
or a condition variable) or preempted (ready, waiting for a core). Widths are
milliseconds of thread time, so a graph of three threads that ran 0.4 s is
1.2 s wide. Frames: red our code, yellow libraries (shared or linked in), orange the
kernel, blue time off the processor, grey the process.

Only the standard library is used.
"""
import argparse
import collections
import hashlib
import html
import re
import sys

HEADER = re.compile(r"^(\S.*?)\s+(\d+)/(\d+)\s+(\d+\.\d+):\s+(.*)$")
FRAME = re.compile(r"^\s+([0-9a-f]+)\s+(.*)\s+\((.*)\)$")
# Crypto++ and libsodium are linked into the program: in its file, only our
# namespace (and main) is ours.
OURS = re.compile(r"\bsealer::|^main$")
WAIT_LABELS = {"D": "off-CPU: I/O wait (D)", "S": "off-CPU: sleep (S)",
               "R": "off-CPU: preempted, waiting for a core", "?": "off-CPU: stack not sampled"}


def frame_name(sym, dso):
    if sym and sym != "[unknown]":
        return sym
    base = dso.rsplit("/", 1)[-1] if dso else "?"
    return "[%s]" % base


def read_records(stream):
    """Yields (comm, tid, time, what, lines-of-stack) per record of perf script."""
    head, stack = None, []
    for line in stream:
        line = line.rstrip("\n")
        if not line.strip():
            if head:
                yield head + (stack,)
            head, stack = None, []
            continue
        m = FRAME.match(line) if head else None
        if m:
            stack.append((m.group(2), m.group(3)))
            continue
        m = HEADER.match(line)
        if m:
            if head:  # switch records come without a blank line after them
                yield head + (stack,)
            head, stack = (m.group(1), int(m.group(3)), float(m.group(4)), m.group(5)), []
    if head:
        yield head + (stack,)


def fold(stream, dso_of):
    """Returns {stack tuple (root first): milliseconds} and per-thread totals;
    fills dso_of with the file each frame name was found in."""
    stacks = collections.Counter()
    threads = collections.defaultdict(collections.Counter)
    pending = {}  # tid -> (time it left the processor, stack, reason)
    last_switch = {}  # tid -> the same from its latest sched_switch sample
    for comm, tid, time, what, raw in read_records(stream):
        frames, caller_dso = [], ""
        for sym, dso in reversed(raw):  # root first: an inlined frame lives in its caller's file
            caller_dso = caller_dso if dso == "inlined" else dso
            frames.append(frame_name(sym, caller_dso))
            dso_of.setdefault(frames[-1], caller_dso)
        if what.startswith("PERF_RECORD_SWITCH"):
            # The switch records time every stay off the processor; the
            # tracepoint sample just before gives its stack and reason, when
            # perf kept it (it throttles bursts of samples).
            if " OUT" in what:
                sample = last_switch.pop(tid, None)
                if sample and time - sample[0] < 1e-3:
                    pending[tid] = sample
                else:
                    why = WAIT_LABELS["R" if "preempt" in what else "?"]
                    pending[tid] = (time, (comm,), why)
            elif tid in pending:
                left, stack, reason = pending.pop(tid)
                ms = (time - left) * 1e3
                stacks[stack + (reason,)] += ms
                threads[(comm, tid)][reason] += ms
            continue
        m = re.match(r"(\d+)\s+([\w:/=-]+):\s*(.*)$", what)
        if not m:
            continue
        period, event, trace = int(m.group(1)), m.group(2), m.group(3)
        root = (comm,)
        if event == "sched:sched_switch":
            state = re.search(r"prev_state=(\S+)", trace)
            st = state.group(1)[0] if state else "S"
            reason = WAIT_LABELS.get(st, "off-CPU: state %s" % st)
            last_switch[tid] = (time, root + tuple(frames), reason)
        elif event.startswith(("cpu-clock", "task-clock")):
            ms = period / 1e6
            stacks[root + tuple(frames)] += ms
            threads[(comm, tid)]["on-CPU"] += ms
    return stacks, threads


def kind(name, dso_of):
    if name.startswith("off-CPU"):
        return "off"
    dso = dso_of.get(name, "")
    if dso.startswith("[kernel") or name.startswith("[kernel"):
        return "kernel"
    if ".so" in dso or ".so" in name or not OURS.search(name):
        return "library"
    return "program"


def colour(name, what):
    h = int(hashlib.md5(name.encode()).hexdigest()[:4], 16) / 65535.0
    if what == "off":
        return "rgb(%d,%d,%d)" % (80 + 40 * h, 130 + 50 * h, 230)
    if what == "kernel":
        return "rgb(%d,%d,%d)" % (230, 140 + 40 * h, 50 + 30 * h)
    if what == "library":
        return "rgb(%d,%d,%d)" % (200 + 30 * h, 200 + 30 * h, 60 + 40 * h)
    if what == "root":
        return "rgb(190,190,190)"
    return "rgb(%d,%d,%d)" % (220 + 30 * h, 70 + 60 * h, 60 + 20 * h)


# Clicking a frame widens it to the whole graph, with what it called above it
# and its callers below it; the frames keep their full names in data-n.
ZOOM = """<style>g.f { cursor: pointer }</style>
<script><![CDATA[
var W = %d, CHAR = %.2f, frames = document.querySelectorAll("g.f");
function fit(g, x, w) {
  var t = g.querySelector("text"), n = g.getAttribute("data-n"), c = Math.floor((w - 4) / CHAR);
  g.querySelector("rect").setAttribute("x", x);
  g.querySelector("rect").setAttribute("width", w);
  t.setAttribute("x", x + 2);
  t.textContent = c < 3 ? "" : n.length <= c ? n : n.slice(0, c - 2) + "..";
}
function zoom(z) {
  var x0 = +z.dataset.x, w0 = +z.dataset.w, d0 = +z.dataset.d;
  frames.forEach(function (g) {
    var x = +g.dataset.x, w = +g.dataset.w, d = +g.dataset.d;
    var inside = d >= d0 && x >= x0 - 0.01 && x + w <= x0 + w0 + 0.01;
    var below = d < d0 && x <= x0 + 0.01 && x + w >= x0 + w0 - 0.01;
    g.style.display = inside || below ? "" : "none";
    if (below) fit(g, 10, W);
    else if (inside) fit(g, 10 + (x - x0) * W / w0, w * W / w0);
  });
}
frames.forEach(function (g) { g.addEventListener("click", function () { zoom(g); }); });
]]></script>"""


def build_tree(stacks):
    tree = {"n": "all", "v": 0.0, "c": {}}
    for stack, ms in stacks.items():
        node = tree
        node["v"] += ms
        for name in stack:
            node = node["c"].setdefault(name, {"n": name, "v": 0.0, "c": {}})
            node["v"] += ms
    return tree


def svg(tree, dso_of, title, subtitle, width=1200, row=16, font=11):
    total = tree["v"] or 1.0
    scale = (width - 20) / total
    rects, depth_max = [], 0

    def walk(node, x, depth, is_root):
        nonlocal depth_max
        depth_max = max(depth_max, depth)
        w = node["v"] * scale
        if w < 0.3:
            return
        rects.append((x, depth, w, node, is_root))
        cx = x
        for child in sorted(node["c"].values(), key=lambda c: c["n"]):
            walk(child, cx, depth + 1, False)
            cx += child["v"] * scale

    walk(tree, 10, 0, True)
    height = (depth_max + 1) * row + 80
    out = ['<?xml version="1.0" standalone="no"?>',
           '<svg version="1.1" width="%d" height="%d" xmlns="http://www.w3.org/2000/svg" '
           'font-family="monospace" font-size="%d">' % (width, height, font),
           '<rect width="100%" height="100%" fill="rgb(250,250,245)"/>',
           '<text x="%d" y="22" font-size="15" text-anchor="middle">%s</text>'
           % (width / 2, html.escape(title)),
           '<text x="%d" y="40" text-anchor="middle" fill="rgb(90,90,90)">%s</text>'
           % (width / 2, html.escape(subtitle))]
    char_w = font * 0.6
    for x, depth, w, node, is_root in rects:
        y = height - 20 - (depth + 1) * row
        what = "root" if is_root or depth == 1 else kind(node["n"], dso_of)
        tip = "%s (%.1f ms, %.1f%%)" % (node["n"], node["v"], 100 * node["v"] / total)
        chars = int((w - 4) / char_w)
        label = "" if chars < 3 else node["n"] if len(node["n"]) <= chars else node["n"][:chars - 2] + ".."
        out.append('<g class="f" data-n="%s" data-x="%.3f" data-w="%.3f" data-d="%d">'
                   '<title>%s</title><rect x="%.1f" y="%d" width="%.1f" height="%d" fill="%s" rx="2"/>'
                   '<text x="%.1f" y="%d">%s</text></g>'
                   % (html.escape(node["n"]), x, w, depth, html.escape(tip), x, y, w, row - 1,
                      colour(node["n"], what), x + 2, y + row - 4, html.escape(label)))
    out.append('<text x="10" y="%d" fill="rgb(90,90,90)">red: program, yellow: libraries, '
               'orange: kernel, blue: off the processor; hover a frame for its time, click to '
               'zoom, click the bottom frame to go back</text>' % (height - 5))
    out.append(ZOOM % (width - 20, char_w))
    out.append("</svg>")
    return "\n".join(out) + "\n"


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--title", default="Flame graph")
    ap.add_argument("--summary", help="write thread totals (on and off the processor) here")
    ap.add_argument("--folded", help="write the folded stacks (microseconds) here")
    args = ap.parse_args()

    dso_of = {}
    stacks, threads = fold(sys.stdin, dso_of)

    on = sum(t["on-CPU"] for t in threads.values())
    off = sum(v for t in threads.values() for k, v in t.items() if k != "on-CPU")
    subtitle = "%d thread%s, %.0f ms on the processor, %.0f ms off it (width: thread time)" % (
        len(threads), "" if len(threads) == 1 else "s", on, off)
    sys.stdout.write(svg(build_tree(stacks), dso_of, args.title, subtitle))

    if args.summary:
        keys = ["on-CPU"] + list(WAIT_LABELS.values())
        with open(args.summary, "w") as f:
            f.write("%-22s %9s %9s %9s %9s %9s\n" % ("thread", "on-CPU", "I/O wait", "sleep",
                                                      "preempted", "unsampled"))
            for (comm, tid), t in sorted(threads.items(), key=lambda i: i[0][1]):
                f.write("%-22s" % ("%s/%d" % (comm, tid))
                        + "".join(" %9.1f" % t[k] for k in keys) + "\n")
    if args.folded:
        with open(args.folded, "w") as f:
            for stack, ms in sorted(stacks.items()):
                f.write("%s %d\n" % (";".join(stack), round(ms * 1000)))


if __name__ == "__main__":
    main()
