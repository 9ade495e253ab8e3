#!/usr/bin/env python3
"""fault_proxy.py PORT MODE BLOCKS

Stands between one reader and the news server on 127.0.0.1:PORT: listens on
a free port of 127.0.0.1, prints it, and relays one connection both ways
until the server has sent BLOCKS multi-line blocks (each ending in
CR LF . CR LF). Then, by MODE:
  close    relays 300 bytes more (the middle of the next article) and closes;
  stall    relays nothing more and keeps the connection open;
  garbage  sends a line that is no NNTP reply and stalls.
Mode noover never faults: it turns the reader's OVER commands into a command
the server does not know, as a server without an overview answers them.
Ends when the reader closes, or after 120 seconds.
"""
import select
import socket
import sys
import time

port, mode, blocks = int(sys.argv[1]), sys.argv[2], int(sys.argv[3])
listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
listener.bind(("127.0.0.1", 0))
listener.listen(1)
print(listener.getsockname()[1], flush=True)
reader, _ = listener.accept()
server = socket.create_connection(("127.0.0.1", port))
end = time.monotonic() + 120
seen, tail, faulted = 0, b"", False
while time.monotonic() < end:
    ready, _, _ = select.select([reader, server], [], [], 1)
    if reader in ready:
        data = reader.recv(65536)
        if not data:
            break
        if mode == "noover":
            data = data.replace(b"OVER ", b"XYZZY ")
        if not faulted:
            server.sendall(data)
    if server in ready and not faulted:
        data = server.recv(65536)
        if not data:
            break
        out = b""
        for i in range(len(data)):
            out += data[i:i + 1]
            tail = (tail + data[i:i + 1])[-5:]
            if tail == b"\r\n.\r\n" and mode != "noover":
                seen += 1
                if seen == blocks:
                    faulted = True
                    rest = data[i + 1:]
                    break
        reader.sendall(out)
        if faulted:
            if mode == "close":
                reader.sendall((rest + server.recv(65536))[:300])
                break
            if mode == "garbage":
                reader.sendall(b"\x00\xffthis is not an NNTP reply\r\n")
reader.close()
server.close()
