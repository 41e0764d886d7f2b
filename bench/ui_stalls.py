#!/usr/bin/python3
"""How long a running window's GUI thread leaves the display unanswered: sends the window a
_NET_WM_PING every few milliseconds, as a window manager does to tell a hung program, and
times the answers. Prints each stall over the limit (start and length, from the probe's
start) and the longest, when DURATION seconds have passed. Given the program's PID, it also
follows the CPU time of its main (GUI) thread: how long it ran during each stall (little means
it waited for a core or a lock rather than worked), and when it first and last worked for 30 ms
within a tenth of a second: after a search's light progress updates, the span from the
results' arrival until the screen is filled.

  ui_stalls.py WINDOW-ID DURATION [LIMIT-MS] [PID]
"""
import select
import sys
import time

from Xlib import X, display
from Xlib.protocol import event

window_id, duration = int(sys.argv[1], 0), float(sys.argv[2])
limit = float(sys.argv[3]) / 1000 if len(sys.argv) > 3 else 0.05
pid = int(sys.argv[4]) if len(sys.argv) > 4 else None


def gui_ticks():
    """User and system clock ticks of the main thread, whose id is the process id."""
    with open(f"/proc/{pid}/task/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


tick = 1 / 100  # USER_HZ
work = []       # (time, ticks) whenever the count moved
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
        ticks = gui_ticks()
        if not work or ticks != work[-1][1]: work.append((time.monotonic() - start, ticks))
    while d.pending_events():
        e = d.next_event()
        if e.type != X.ClientMessage or e.client_type != protocols: continue
        stamp = e.data[1][1]
        if stamp not in sent: continue
        answered = time.monotonic()
        wait = answered - sent.pop(stamp)
        if wait > limit: stalls.append((answered - wait - start, wait))
        longest = max(longest, wait)
def gui_cpu(begin, end):
    """Milliseconds the GUI thread ran between the two times (to the 10 ms of a tick)."""
    before = [t for at, t in work if at <= begin]
    during = [t for at, t in work if at <= end]
    return (during[-1] - before[-1]) * tick * 1000 if before and during else 0


for at, wait in stalls:
    # Little GUI time in a long stall: the thread waited (for a core, a lock), it did not work.
    busy = f" (GUI thread ran {gui_cpu(at, at + wait):.0f} ms)" if pid is not None else ""
    print(f"stall at {at:7.2f} s: {wait * 1000:6.0f} ms{busy}")
print(f"longest wait for an answer: {longest * 1000:.0f} ms; {len(stalls)} over {limit * 1000:.0f} ms in {duration:.0f} s")
if len(work) > 1:
    # Busy: 3 or more ticks within 100 ms; lighter work (timers, progress) does not count.
    busy = [(at, at2) for i, (at, t) in enumerate(work) for at2, t2 in work[i + 1:]
            if t2 - t >= 3 and at2 - at <= 0.1]
    cpu = (work[-1][1] - work[0][1]) * tick
    span = f"busy from {busy[0][0]:.2f} s to {max(end for _, end in busy):.2f} s, " if busy else ""
    print(f"GUI thread: {span}{cpu * 1000:.0f} ms of CPU in all")
