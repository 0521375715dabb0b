#!/usr/bin/env python3
"""A web server that never finishes: slow_http.py PORT_FILE LOG_FILE

Listens on 127.0.0.1 on a free port, writes the port to PORT_FILE, and answers
every request with a status line and then one byte of body every half second,
for ever: a server that stays above any low-speed limit and still takes hours
to send a small file. Each connection appends a line "request" to LOG_FILE, and
a line "closed" once the client has closed it."""
import socket
import sys
import threading
import time


def serve(conn, log):
    with conn:
        try:
            conn.recv(4096)
            with open(log, "a") as out:
                out.write("request\n")
            conn.sendall(b"HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n")
            while True:
                conn.sendall(b" ")
                time.sleep(0.5)
        except OSError:
            with open(log, "a") as out:
                out.write("closed\n")


def main():
    port_file, log = sys.argv[1], sys.argv[2]
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", 0))
    server.listen(8)
    with open(port_file + ".tmp", "w") as out:
        out.write(str(server.getsockname()[1]))
    import os
    os.replace(port_file + ".tmp", port_file)
    while True:
        conn, _ = server.accept()
        threading.Thread(target=serve, args=(conn, log), daemon=True).start()


if __name__ == "__main__":
    main()
