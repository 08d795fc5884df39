#!/usr/bin/env python3
"""HTTP server for the updater's tests, on 127.0.0.1 only.

Usage: test_server.py ROOT LOG

Serves the files below ROOT and prints its port as the first line on standard output. Every request is
appended to LOG as one JSON line (method, request line, path, Proxy-Authorization) before it is answered,
so a test that got its answer can read the log at once. It also answers requests in absolute form
("GET http://host/x HTTP/1.1"), as a proxy receives them, from the same ROOT.

File names with these beginnings change the answer:
  nolength-NAME   no Content-Length (HEAD and GET; the body ends with the connection)
  truncate-NAME   announces the full length, sends half of the body and closes the connection
  hold-NAME       announces the full length, sends 64 KiB and then waits until the client goes away
  trickle-NAME    announces the full length and sends one byte every 0.2 seconds until the client goes
                  away: a transfer that never ends in any time limit a test sets
It ends by itself when standard input closes, so it never outlives its test.
"""
import json
import os
import select
import socket
import sys
import threading
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

ROOT = os.path.realpath(sys.argv[1])
LOG = sys.argv[2]
LOG_LOCK = threading.Lock()
HOLD_LIMIT_SECONDS = 120
TRICKLE_INTERVAL_SECONDS = 0.2


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def record(self, path):
        entry = {
            "method": self.command,
            "line": self.requestline,
            "path": path,
            "proxy_authorization": self.headers.get("Proxy-Authorization", ""),
        }
        with LOG_LOCK, open(LOG, "a", encoding="utf-8") as log:
            log.write(json.dumps(entry) + "\n")

    def resolve(self):
        target = self.path
        if "://" in target:
            target = urllib.parse.urlsplit(target).path
        path = urllib.parse.unquote(urllib.parse.urlsplit(target).path)
        self.record(path)
        mode = ""
        for special in ("nolength", "truncate", "hold", "trickle"):
            if os.path.basename(path).startswith(special + "-"):
                mode = special
        local = os.path.realpath(os.path.join(ROOT, path.lstrip("/")))
        if not local.startswith(ROOT + os.sep) or not os.path.isfile(local):
            return mode, None
        return mode, local

    def not_found(self):
        body = b"not found"
        self.send_response(404, "Not Found")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def answer(self, with_body):
        mode, local = self.resolve()
        if local is None:
            self.not_found()
            return
        with open(local, "rb") as f:
            data = f.read()
        self.send_response(200, "OK")
        self.send_header("Content-Type", "application/octet-stream")
        if mode == "nolength":
            self.send_header("Connection", "close")
            self.close_connection = True
        else:
            self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        if not with_body:
            return
        if mode == "truncate":
            self.wfile.write(data[: len(data) // 2])
            self.wfile.flush()
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)
        elif mode == "hold":
            self.wfile.write(data[:65536])
            self.wfile.flush()
            # Wait for the client to hang up (readable with no data), bounded so the server never hangs.
            readable, _, _ = select.select([self.connection], [], [], HOLD_LIMIT_SECONDS)
            self.close_connection = True
        elif mode == "trickle":
            self.close_connection = True
            for i in range(len(data)):
                # The client hanging up shows as readable without data: then stop, else send on.
                readable, _, _ = select.select([self.connection], [], [], TRICKLE_INTERVAL_SECONDS)
                if readable:
                    break
                try:
                    self.wfile.write(data[i:i + 1])
                    self.wfile.flush()
                except OSError:
                    break
        else:
            self.wfile.write(data)

    def do_GET(self):
        self.answer(True)

    def do_HEAD(self):
        self.answer(False)


def main():
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    print(server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.05}, daemon=True).start()
    sys.stdin.read()  # until the test closes our standard input or ends
    server.shutdown()


if __name__ == "__main__":
    main()
