#!/usr/bin/env python3
"""Takes the datagrams a program sends to a log socket (the journal's native
socket, or syslog's /dev/log), as journald or a syslog daemon takes them.

    log_socket.py SOCKET OUT COMMAND [ARGS...]

Binds a datagram socket at SOCKET, runs COMMAND, and writes every datagram
that reached the socket to OUT, one JSON string a line. Exits with
COMMAND's status.
"""
import json
import os
import socket
import subprocess
import sys


def main(argv):
    if len(argv) < 4:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    path, out, command = argv[1], argv[2], argv[3:]
    sock = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
    sock.bind(path)
    # Room for every message of a run: the sender is not made to wait.
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4 << 20)
    status = subprocess.run(command).returncode
    sock.setblocking(False)
    with open(out, "w", encoding="utf-8") as f:
        while True:
            try:
                data = sock.recv(1 << 16)
            except BlockingIOError:
                break
            f.write(json.dumps(data.decode("utf-8", "replace")) + "\n")
    sock.close()
    os.unlink(path)
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv))
