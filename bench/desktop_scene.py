#!/usr/bin/env python3
"""A process table shaped like a developer's desktop, for measuring what a window costs when the
machine around it is not idle: many processes that sit still, a few whose CPU and memory move
every second (a browser's busy tabs, an editor, a language server), short-lived commands
starting now and then (prompts, `git status` from the editor), and the servers of the projects
being worked on: a Python http.server and, where node is installed, a node dev server, each
listening on loopback with a browser's connections open to it, and an idle node language server.

usage: bench/desktop_scene.py [--idle N] [--busy N] [--churn SECONDS]
Runs until it is sent SIGTERM or SIGINT, then ends every process it started.
"""
import argparse
import os
import random
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

# A dev server as a project's node_modules starts it: it answers every request and keeps the
# connection open for the next, as a browser's tab expects.
NODE_SERVER = """
const http = require('http');
const server = http.createServer((request, response) => response.end('ok'));
server.keepAliveTimeout = 60000;
server.listen(Number(process.argv[2]), '127.0.0.1');
"""

# Sits on its pipe and wakes now and then, as an editor's language server between keystrokes.
LANGUAGE_SERVER = "setInterval(() => {}, 5000); process.stdin.resume();\n"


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


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


def browser(ports, per_server):
    """Holds `per_server` connections open to each port; asks over the node ones every few
    seconds (keep-alive) and opens again any a server closed."""
    open_ = {}
    while True:
        for port, asks in ports:
            for i in range(per_server):
                s = open_.get((port, i))
                try:
                    if s is None:
                        s = socket.create_connection(("127.0.0.1", port), timeout=2)
                        open_[(port, i)] = s
                    if asks:
                        s.sendall(b"GET / HTTP/1.1\r\nHost: localhost\r\n\r\n")
                        if not s.recv(4096):
                            raise OSError("closed")
                except OSError:
                    if s is not None:
                        s.close()
                    open_.pop((port, i), None)
        time.sleep(3)


def start_servers(root, children):
    """The projects' servers, each started in its project's folder, and the browser on them."""
    ports = []
    site = os.path.join(root, "site")
    os.makedirs(site)
    port = free_port()
    children.append(subprocess.Popen([sys.executable, "-m", "http.server", str(port), "--bind", "127.0.0.1"],
                                     cwd=site, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).pid)
    ports.append((port, False))
    node = shutil.which("node")
    if node:
        app = os.path.join(root, "app")
        script = os.path.join(app, "node_modules", "vite", "bin", "vite.js")
        write(script, NODE_SERVER)
        port = free_port()
        children.append(subprocess.Popen([node, script, str(port)], cwd=app).pid)
        ports.append((port, True))
        language = os.path.join(root, "editor", "node_modules", "typescript-language-server", "lib", "cli.mjs")
        write(language, LANGUAGE_SERVER)
        children.append(subprocess.Popen([node, language, "--stdio"], cwd=app, stdin=subprocess.PIPE).pid)
    time.sleep(1)
    pid = os.fork()
    if pid == 0:
        signal.signal(signal.SIGTERM, signal.SIG_DFL)
        signal.signal(signal.SIGINT, signal.SIG_DFL)
        browser(ports, 4)
    children.append(pid)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--idle", type=int, default=250)
    parser.add_argument("--busy", type=int, default=6)
    parser.add_argument("--churn", type=float, default=2.0)
    args = parser.parse_args()

    children = []
    root = tempfile.mkdtemp(prefix="desktop_scene.")

    def end(*_):
        for child in children:
            try:
                os.kill(child, signal.SIGKILL)
            except ProcessLookupError:
                pass
        shutil.rmtree(root, ignore_errors=True)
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
    start_servers(root, children)
    while True:
        subprocess.run(["sh", "-c", "sleep 0.3"])
        time.sleep(max(0.0, args.churn - 0.3))


if __name__ == "__main__":
    main()
