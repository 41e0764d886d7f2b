#!/usr/bin/env python3
"""A process table shaped like a developer's desktop, for measuring what a window costs when the
machine around it is not idle: many processes that sit still, a few whose CPU and memory move
every second (a browser's busy tabs, an editor, a language server) and short-lived commands
starting now and then (prompts, `git status` from the editor).

usage: bench/desktop_scene.py [--idle N] [--busy N] [--churn SECONDS]
Runs until it is sent SIGTERM or SIGINT, then ends every process it started.
"""
import argparse
import os
import random
import signal
import subprocess
import sys
import time


def busy_worker(seed):
    """Spends 0-8 % of a core and holds 10-60 MB, both redrawn each second."""
    rng = random.Random(seed)
    held = b""
    while True:
        held = bytearray(rng.randint(10, 60) << 20)
        for i in range(0, len(held), 4096):
            held[i] = 1
        until = time.monotonic() + rng.random() * 0.08
        while time.monotonic() < until:
            pass
        time.sleep(1)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--idle", type=int, default=250)
    parser.add_argument("--busy", type=int, default=6)
    parser.add_argument("--churn", type=float, default=2.0)
    args = parser.parse_args()

    children = []

    def end(*_):
        for child in children:
            try:
                os.kill(child, signal.SIGKILL)
            except ProcessLookupError:
                pass
        sys.exit(0)

    signal.signal(signal.SIGTERM, end)
    signal.signal(signal.SIGINT, end)

    names = ["/opt/browser/browser --type=renderer", "/usr/lib/editor/editor --type=utility",
             "/usr/libexec/tracker-miner", "/usr/bin/node /home/dev/.local/lib/server.js",
             "/usr/lib/language-server --stdio"]
    for i in range(args.idle):
        name = names[i % len(names)] + f" --instance={i}"
        children.append(subprocess.Popen(["bash", "-c", f"exec -a '{name}' sleep infinity"]).pid)
    for i in range(args.busy):
        pid = os.fork()
        if pid == 0:
            busy_worker(i)
        children.append(pid)
    while True:
        subprocess.run(["sh", "-c", "sleep 0.3"])
        time.sleep(max(0.0, args.churn - 0.3))


if __name__ == "__main__":
    main()
