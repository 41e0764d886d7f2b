#!/usr/bin/python3
"""How long the app takes from exec until its window is on screen, as a person sees it: on a
private X server with a window manager (openbox) and a session bus, each program is started
directly (fork and exec are the clock's zero) and the X server is watched for its top-level
window. Two moments are timed: "viewable", when the window and its frame are mapped (the map
state X reports as viewable), and "drawn", when the window's pixels first show more than a few
colours (the backdrop, the sidebar's words). Programs given together run interleaved, the first
one rotating each round, so that they share the machine's load; one unmeasured start of each
warms the disk and font caches first.

usage: bench/start_time.py [--rounds N] [--arg ARG]... BINARY [BINARY...]
Each BINARY runs with --demo yes (add more with --arg) in a home of its own. Prints one line a
round, then the medians and quartiles of each, and the load before and after. The CPU time the
program used until it was drawn (all its threads) moves far less with the machine's load than
the wall times do.
"""
import argparse
import os
import random
import shutil
import signal
import statistics
import subprocess
import tempfile
import time

from Xlib import X, Xatom, display, error


def start_server(scratch):
    """Xvfb on a free display of a high number, away from the usual ones, and openbox on it, each
    in a session of its own as a desktop starts them: in the program's session they would share
    its scheduling group on a loaded machine."""
    for _ in range(20):
        number = random.randrange(200, 900)
        if os.path.exists(f"/tmp/.X11-unix/X{number}") or os.path.exists(f"/tmp/.X{number}-lock"):
            continue
        server = subprocess.Popen(["Xvfb", f":{number}", "-screen", "0", "1440x900x24", "-nolisten", "tcp"],
                                  stderr=subprocess.DEVNULL, start_new_session=True)
        for _ in range(100):
            if server.poll() is not None or os.path.exists(f"/tmp/.X11-unix/X{number}"):
                break
            time.sleep(0.05)
        if server.poll() is None:
            break
    name = f":{number}"
    manager = subprocess.Popen(["openbox", "--sm-disable"], env=dict(os.environ, DISPLAY=name, HOME=scratch),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    time.sleep(1)
    return name, [manager, server]


def start_bus(scratch):
    """One session bus for every run, so that its own start is not counted."""
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"], stdout=subprocess.PIPE,
                           env=dict(os.environ, HOME=scratch))
    return bus.stdout.readline().decode().strip(), bus


class Watch:
    """Finds the started program's top-level window by its _NET_WM_PID and times it."""

    def __init__(self, name):
        for _ in range(50):
            try:
                self.d = display.Display(name)
                break
            except error.DisplayConnectionError:
                time.sleep(0.1)
        else:
            self.d = display.Display(name)
        self.root = self.d.screen().root
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.pid_atom = self.d.intern_atom("_NET_WM_PID")
        self.d.sync()

    def drain(self):
        while self.d.pending_events():
            self.d.next_event()

    def owner(self, window):
        try:
            prop = window.get_full_property(self.pid_atom, Xatom.CARDINAL)
        except error.XError:
            return None
        return prop.value[0] if prop else None

    def colours(self, window):
        """Distinct colours in a sample of the window's pixels (0 when it cannot be read)."""
        try:
            geometry = window.get_geometry()
            image = window.get_image(0, 0, geometry.width, geometry.height, X.ZPixmap, 0xFFFFFFFF)
        except error.XError:
            return 0
        data = image.data
        return len({data[i:i + 4] for i in range(0, len(data) - 4, 4 * 97)})

    def time(self, pid, started, limit=20.0):
        """Seconds from `started` until the window is viewable, and until it is drawn, and the
        program's CPU seconds by the time it was drawn."""
        candidates, viewable, window = [], None, None
        while time.monotonic() - started < limit:
            while self.d.pending_events():
                e = self.d.next_event()
                if e.type == X.CreateNotify:
                    # Qt's windows start as children of the root; hear their own map too.
                    e.window.change_attributes(event_mask=X.StructureNotifyMask | X.PropertyChangeMask)
                    candidates.append(e.window)
            if viewable is None:
                for w in candidates:
                    try:
                        if w.get_attributes().map_state == X.IsViewable and self.owner(w) == pid:
                            viewable, window = time.monotonic() - started, w
                            break
                    except error.XError:
                        continue
            if window is not None and self.colours(window) > 8:
                return viewable, time.monotonic() - started, cpu(pid)
            time.sleep(0.001)
        return viewable, None, None


def cpu(pid):
    """Seconds all the program's threads have run so far (from the scheduler, to the nanosecond)."""
    total = 0
    try:
        for task in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
    except OSError:
        pass
    return total / 1e9


def run(binary, arguments, env, watch):
    watch.drain()
    started = time.monotonic()
    program = subprocess.Popen([binary, *arguments], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    times = watch.time(program.pid, started)
    program.send_signal(signal.SIGTERM)
    try:
        program.wait(5)
    except subprocess.TimeoutExpired:
        program.kill()
        program.wait()
    return times


def load():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=15)
    parser.add_argument("--arg", action="append", default=[])
    parser.add_argument("binaries", nargs="+")
    options = parser.parse_args()
    arguments = ["--demo", "yes", *options.arg]
    scratch = tempfile.mkdtemp(prefix="start_time.")
    processes = []
    try:
        name, processes = start_server(scratch)
        address, bus = start_bus(scratch)
        processes.append(bus)
        watch = Watch(name)
        envs = []
        for index, _ in enumerate(options.binaries):
            home = os.path.join(scratch, f"home{index}")
            runtime = os.path.join(home, "runtime")
            os.makedirs(runtime, mode=0o700)
            envs.append(dict(os.environ, DISPLAY=name, QT_QPA_PLATFORM="xcb", HOME=home,
                             XDG_CONFIG_HOME=f"{home}/.config", XDG_DATA_HOME=f"{home}/.local/share",
                             XDG_CACHE_HOME=f"{home}/.cache", XDG_RUNTIME_DIR=runtime,
                             DBUS_SESSION_BUS_ADDRESS=address))
        for binary, env in zip(options.binaries, envs):
            run(binary, arguments, env, watch)
        print(f"# load before: {load()}; cores {os.cpu_count()}; arguments {' '.join(arguments)}")
        results = [[] for _ in options.binaries]
        count = len(options.binaries)
        for r in range(options.rounds):
            line = []
            for k in range(count):
                i = (r + k) % count
                results[i].append(run(options.binaries[i], arguments, envs[i], watch))
            for i in range(count):
                viewable, drawn, spent = results[i][-1]
                line.append(f"{i}: viewable {ms(viewable)} drawn {ms(drawn)} cpu {ms(spent)}")
            print(f"round {r + 1:2d}  " + "   ".join(line), flush=True)
        print(f"# load after: {load()}")
        for binary, times in zip(options.binaries, results):
            for which, column in (("viewable", 0), ("drawn", 1), ("CPU until drawn", 2)):
                values = sorted(t[column] for t in times if t[column] is not None)
                if not values:
                    print(f"{binary}: never {which}")
                    continue
                q = statistics.quantiles(values, n=4) if len(values) > 1 else [values[0]] * 3
                print(f"{binary}: {which} median {ms(q[1])} (quartiles {ms(q[0])} to {ms(q[2])}, {len(values)} runs)")
    finally:
        for p in processes:
            p.terminate()
            p.wait()
        shutil.rmtree(scratch, ignore_errors=True)


def ms(seconds):
    return f"{seconds * 1000:4.0f} ms" if seconds is not None else "   - ms"


if __name__ == "__main__":
    main()
