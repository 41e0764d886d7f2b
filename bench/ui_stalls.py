#!/usr/bin/python3
"""How long a running window's GUI thread leaves the display unanswered: sends the window a
_NET_WM_PING every few milliseconds, as a window manager does to tell a hung program, and
times the answers. Prints each stall over the limit (start and length, from the probe's
start) and the longest, when DURATION seconds have passed.

  ui_stalls.py WINDOW-ID DURATION [LIMIT-MS]
"""
import select
import sys
import time

from Xlib import X, display
from Xlib.protocol import event

window_id, duration = int(sys.argv[1], 0), float(sys.argv[2])
limit = float(sys.argv[3]) / 1000 if len(sys.argv) > 3 else 0.05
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
    while d.pending_events():
        e = d.next_event()
        if e.type != X.ClientMessage or e.client_type != protocols: continue
        stamp = e.data[1][1]
        if stamp not in sent: continue
        answered = time.monotonic()
        wait = answered - sent.pop(stamp)
        if wait > limit: stalls.append((answered - wait - start, wait))
        longest = max(longest, wait)
for at, wait in stalls:
    print(f"stall at {at:7.2f} s: {wait * 1000:6.0f} ms")
print(f"longest wait for an answer: {longest * 1000:.0f} ms; {len(stalls)} over {limit * 1000:.0f} ms in {duration:.0f} s")
