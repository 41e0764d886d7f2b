#!/usr/bin/python3
"""How long a running window's GUI thread leaves the display unanswered: sends the window a
_NET_WM_PING every few milliseconds, as a window manager does to tell a hung program, and
times the answers. Prints each stall over the limit (start and length, from the probe's
start) and the longest, when DURATION seconds have passed. Given the program's PID, it also
follows the CPU time of its main (GUI) thread from the scheduler's own figures: how long it ran
during each stall, how long it sat ready but waiting for a core (a long stall that is mostly
waiting is the machine's load, not the program's work) and how long it slept (one mostly asleep
waited on a lock, a helper thread or the X server), when it first and last worked for 30 ms
within a tenth of a second (after a search's light progress updates, the span from the
results' arrival until the screen is filled), and the most it ran within any tenth of a second.
An answer goes through more threads than the GUI thread: the program's display reader (Qt's
xcb event thread), the X server given by its PID, and this probe; each stall says how long
each of them sat ready but waiting for a core, and how long the X server ran, so that a stall
the machine made is told from one the program made. It also says how long the program's other
threads ran in it, to the clock tick: where the X server shares the program's scheduling group,
their work takes cores from it. The probe stands in for the window
manager and its waits for a core are no stall of the window's: where it may (as root), it runs
at a real-time priority, so that its answers are read as they arrive; it says which it did.

  ui_stalls.py WINDOW-ID DURATION [LIMIT-MS] [PID [XSERVER-PID]]
"""
import os
import select
import sys
import time

from Xlib import X, display
from Xlib.protocol import event

window_id, duration = int(sys.argv[1], 0), float(sys.argv[2])
limit = float(sys.argv[3]) / 1000 if len(sys.argv) > 3 else 0.05
pid = int(sys.argv[4]) if len(sys.argv) > 4 else None
xserver = int(sys.argv[5]) if len(sys.argv) > 5 else None

try:
    # The lowest real-time priority is enough to go before every ordinary thread; the probe
    # sleeps between its looks, so it holds a core only for moments.
    os.sched_setscheduler(0, os.SCHED_FIFO, os.sched_param(1))
    print("probe: real-time priority, its own waits for a core left out")
except PermissionError:
    print("probe: ordinary priority, its own waits for a core count in the stalls")


def times(path):
    """Seconds the thread has run, and has waited ready for a core, to the nanosecond."""
    try:
        with open(path) as stat:
            ran, waited = stat.read().split()[:2]
    except OSError:  # the thread has ended
        return 0.0, 0.0
    return int(ran) / 1e9, int(waited) / 1e9


def display_reader():
    for task in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{task}/comm") as comm:
            if comm.read().strip() == "QXcbEventQueue": return f"/proc/{pid}/task/{task}/schedstat"
    return None


# The threads an answer waits on besides the GUI thread (whose id is the process id), by name.
others = {}
if pid is not None:
    reader = display_reader()
    if reader: others["display reader"] = reader
    if xserver is not None: others["X server"] = f"/proc/{xserver}/task/{xserver}/schedstat"
    others["probe"] = "/proc/thread-self/schedstat"
TICK = os.sysconf("SC_CLK_TCK")


def process_ran(path):
    """Seconds the whole process has run, every thread's, to the clock tick."""
    try:
        with open(path) as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
    except OSError:
        return 0.0
    return (int(fields[11]) + int(fields[12])) / TICK


work = []       # (time, ran, waited) of the GUI thread whenever the figures moved
whole = []      # (time, ran) of the whole program whenever it moved
waits = {name: [] for name in others}   # name -> [(time, ran, waited)] whenever it moved
d = display.Display()
root = d.screen().root
# The program answers to the root window, as to a window manager.
root.change_attributes(event_mask=X.StructureNotifyMask | X.SubstructureNotifyMask)
window = d.create_resource_object('window', window_id)
protocols, ping = d.intern_atom('WM_PROTOCOLS'), d.intern_atom('_NET_WM_PING')

start = time.monotonic()
sent = {}   # stamp -> send time
serial = 0
stalls, longest = [], 0.0
while time.monotonic() - start < duration:
    now = time.monotonic()
    # One ping in flight at a time, so that each answer tells the wait since the last one.
    if not sent:
        serial += 1
        sent[serial] = now
        window.send_event(event.ClientMessage(window=window, client_type=protocols,
                                              data=(32, [ping, serial, window_id, 0, 0])))
        d.flush()
    select.select([d.fileno()], [], [], 0.002)
    if pid is not None:
        at = time.monotonic() - start
        ran, waited = times(f"/proc/{pid}/task/{pid}/schedstat")
        if not work or (ran, waited) != work[-1][1:]: work.append((at, ran, waited))
        total = process_ran(f"/proc/{pid}/stat")
        if not whole or total != whole[-1][1]: whole.append((at, total))
        for name, path in others.items():
            figures = times(path)
            if not waits[name] or figures != waits[name][-1][1:]: waits[name].append((at, *figures))
    while d.pending_events():
        e = d.next_event()
        if e.type != X.ClientMessage or e.client_type != protocols: continue
        stamp = e.data[1][1]
        if stamp not in sent: continue
        answered = time.monotonic()
        wait = answered - sent.pop(stamp)
        if wait > limit: stalls.append((answered - wait - start, wait))
        longest = max(longest, wait)


def spent(figures, begin, end):
    """Milliseconds by which each figure of the samples grew between the two times."""
    before = [w for w in figures if w[0] <= begin]
    during = [w for w in figures if w[0] <= end]
    if not before or not during: return [0.0] * (len(figures[0]) - 1 if figures else 0)
    return [(d - b) * 1000 for d, b in zip(during[-1][1:], before[-1][1:])]


ours = 0.0  # the longest stall the GUI thread spent mostly working
for at, wait in stalls:
    ran, waited = spent(work, at, at + wait) if pid is not None and work else (0, 0)
    elsewhere = ""
    for name in others:
        if not waits[name]: continue
        theirs = spent(waits[name], at, at + wait)
        # The X server's own work holds every answer as well; a probe or reader at work does not.
        elsewhere += f", {name} {theirs[1]:.0f} ms" + (f" (ran {theirs[0]:.0f} ms)" if name == "X server" else "")
    # The GUI thread's share of the process's ticks is left out with its own exact figure.
    helpers = f"; the program's other threads ran {max(0.0, spent(whole, at, at + wait)[0] - ran):.0f} ms" if whole else ""
    # Neither running nor ready: the GUI thread slept on an event, a lock or a helper thread's work.
    asleep = max(0.0, wait * 1000 - ran - waited)
    busy = f" (GUI thread ran {ran:.0f} ms, waited for a core {waited:.0f} ms, slept {asleep:.0f} ms; waited for a core: {elsewhere[2:]}{helpers})" if pid is not None else ""
    print(f"stall at {at:7.2f} s: {wait * 1000:6.0f} ms{busy}")
    if ran >= wait * 1000 / 2: ours = max(ours, wait)
print(f"longest wait for an answer: {longest * 1000:.0f} ms; {len(stalls)} over {limit * 1000:.0f} ms in {duration:.0f} s")
if pid is not None:
    # A stall in which the GUI thread did not run for most of it was a wait: for a core (the
    # machine's load), or the X server's or this probe's delay, not the program's work.
    print(f"longest with the GUI thread at work: {ours * 1000:.0f} ms")
if len(work) > 1:
    # Busy: 30 ms of work or more within 100 ms; lighter work (timers, progress) does not count.
    busy, j = [], 0
    for at, ran, _ in work:
        while j + 1 < len(work) and work[j + 1][0] - at <= 0.1: j += 1
        if work[j][1] - ran >= 0.03: busy.append((at, work[j][0]))
    cpu = work[-1][1] - work[0][1]
    span = f"busy from {busy[0][0]:.2f} s to {max(end for _, end in busy):.2f} s, " if busy else ""
    print(f"GUI thread: {span}{cpu * 1000:.0f} ms of CPU in all")
    # The largest burst of the program's own work: the most the GUI thread ran within any 100 ms.
    # A loaded machine spreads the same work thinner.
    peak, peakAt, j = 0.0, 0.0, 0
    for at, ran, _ in work:
        while j + 1 < len(work) and work[j + 1][0] - at <= 0.1: j += 1
        if work[j][1] - ran > peak: peak, peakAt = work[j][1] - ran, at
    print(f"most GUI thread CPU within 100 ms: {peak * 1000:.0f} ms, from {peakAt:.2f} s")
