#!/usr/bin/env python3
"""nntp_bridge.py IDLE COMMAND...

A one-port inetd for tests: listens on 127.0.0.1 on a free port, prints the
port on standard output, and runs COMMAND for each connection with the
connection as its standard input and output (as inetd runs leafnode), one at
a time. Ends when no connection came for IDLE seconds.
"""
import socket
import subprocess
import sys

if len(sys.argv) < 3:
    sys.stderr.write(__doc__)
    sys.exit(2)
listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
listener.bind(("127.0.0.1", 0))
listener.listen(4)
print(listener.getsockname()[1], flush=True)
listener.settimeout(float(sys.argv[1]))
while True:
    try:
        connection, _ = listener.accept()
    except socket.timeout:
        break
    with connection:
        subprocess.run(sys.argv[2:], stdin=connection.fileno(), stdout=connection.fileno(),
                       stderr=subprocess.DEVNULL, timeout=60)
