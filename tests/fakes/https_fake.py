#!/usr/bin/python3
"""A local HTTPS server that misbehaves on request, for the host's network tests.

Start it with Debian's interpreter (not a pyenv one):

    /usr/bin/python3 tests/fakes/https_fake.py --dir DIR [--exit-on-stdin-eof]

It makes a throw-away certificate authority and a server certificate for
127.0.0.1 and localhost in DIR (trust DIR/ca.pem), listens on two ephemeral
ports of 127.0.0.1 and prints one line to standard output once both listen:

    READY <https port> <plain http port> <DIR/ca.pem>

The plain-HTTP port serves the same behaviours, so a test can tell a refused
scheme from an unreachable server. The server stops on SIGTERM or SIGINT, and
with --exit-on-stdin-eof also when its standard input closes, so a test that
dies leaves no server behind.

The first path segment picks the behaviour. A client that appends its own path
and query to a base address such as https://127.0.0.1:PORT/status/404 still
lands in it; the rest of the path is only recorded.

    /ok/...              200 with the configured body (POST /_control/body);
                         by default a short UTF-8 JSON text
    /status/<code>/...   that status, announcing a 1000-byte body and then
                         sending nothing, so a client that reads it stalls;
                         3xx answers carry Location: /ok/
    /redirect/...        301 to /ok/, announcing a 1000-byte body likewise
    /size/<n>/...        200, Content-Length n, n bytes of "a"
    /chunked/<n>/...     200, chunked, n bytes of "a", no announced length
    /announce/<n>/...    200, Content-Length n, then nothing until stopped
    /trickle/...         200, Content-Length 100000, one byte every 100 ms
    /silent/...          reads the request and never answers
    /invalid-utf8/...    200, a body with a broken UTF-8 sequence
    /break/...           200, Content-Length 1000, 10 bytes, then hangs up
    /hold/...            waits for POST /_control/release, then acts as /ok
    /delay/<ms>/...      acts as /ok after the given milliseconds
    /route/...           the answer scripted for that exact path (see below)
    anything else        404

Control endpoints (not counted as requests):

    GET  /_control/stats    JSON: total, in_flight, max_in_flight,
                            last_path, last_query, last_user_agent,
                            last_headers (list of [name, value])
    POST /_control/reset    zeroes the counters, forgets the last request,
                            closes the release gate, drops scripted routes
                            and restores the default /ok body
    POST /_control/release  lets every held request (and later ones) go on
    POST /_control/body     the request body becomes the /ok body
    POST /_control/route    JSON {"path": "/route/cover.jpg", "status": 200,
                            "headers": {"Content-Type": "image/jpeg"},
                            "body_base64": "..."} scripts one answer

Counting: a request counts from the moment its request line and headers are
read until its answer is written or the connection drops; max_in_flight is
the highest number of such requests seen at once.
"""

import argparse
import base64
import http.server
import json
import os
import select
import signal
import socket
import ssl
import subprocess
import sys
import threading
import time
import urllib.parse

DEFAULT_OK_BODY = '{"ok":true,"text":"Grüße ♪ 🎵"}'.encode("utf-8")
HOLD_LIMIT_SECONDS = 60
STALL_LIMIT_SECONDS = 60


class State:
    def __init__(self):
        self.lock = threading.Lock()
        self.stopping = threading.Event()
        self.release = threading.Event()
        self.ok_body = DEFAULT_OK_BODY
        self.routes = {}
        self.reset()

    def reset(self):
        with self.lock:
            # Requests still lingering from before a reset must not touch the
            # new counts when they end.
            self.epoch = getattr(self, "epoch", 0) + 1
            self.total = 0
            self.in_flight = 0
            self.max_in_flight = 0
            self.last_path = ""
            self.last_query = ""
            self.last_user_agent = ""
            self.last_headers = []
            self.ok_body = DEFAULT_OK_BODY
            self.routes = {}
        self.release.clear()

    def enter(self, path, query, headers):
        with self.lock:
            self.total += 1
            self.in_flight += 1
            self.max_in_flight = max(self.max_in_flight, self.in_flight)
            self.last_path = path
            self.last_query = query
            self.last_user_agent = headers.get("User-Agent", "")
            self.last_headers = [[name, value] for name, value in headers.items()]
            return self.epoch

    def leave(self, epoch):
        with self.lock:
            if epoch == self.epoch:
                self.in_flight -= 1

    def stats(self):
        with self.lock:
            return {
                "total": self.total,
                "in_flight": self.in_flight,
                "max_in_flight": self.max_in_flight,
                "last_path": self.last_path,
                "last_query": self.last_query,
                "last_user_agent": self.last_user_agent,
                "last_headers": self.last_headers,
            }


STATE = State()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, format, *args):  # noqa: A002 - the base class's name
        pass

    def do_POST(self):
        path = urllib.parse.urlsplit(self.path).path
        length = int(self.headers.get("Content-Length", "0"))
        payload = self.rfile.read(length) if length > 0 else b""
        if path == "/_control/reset":
            STATE.reset()
        elif path == "/_control/release":
            STATE.release.set()
        elif path == "/_control/body":
            with STATE.lock:
                STATE.ok_body = payload
        elif path == "/_control/route":
            route = json.loads(payload)
            with STATE.lock:
                STATE.routes[route["path"]] = route
        else:
            self.answer(404, b"unknown control\n")
            return
        self.answer(200, b"{}")

    def do_GET(self):
        split = urllib.parse.urlsplit(self.path)
        if split.path == "/_control/stats":
            self.answer(200, json.dumps(STATE.stats()).encode("utf-8"),
                        {"Content-Type": "application/json"})
            return
        epoch = STATE.enter(split.path, split.query, self.headers)
        try:
            self.behave(split.path)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError, OSError):
            self.close_connection = True
        finally:
            STATE.leave(epoch)

    def behave(self, path):
        segments = path.split("/")
        kind = segments[1] if len(segments) > 1 else ""
        argument = segments[2] if len(segments) > 2 else ""
        if kind == "ok":
            self.answer_ok()
        elif kind == "status":
            self.answer_and_stall(int(argument))
        elif kind == "redirect":
            self.answer_and_stall(301)
        elif kind == "size":
            self.answer_size(int(argument))
        elif kind == "chunked":
            self.answer_chunked(int(argument))
        elif kind == "announce":
            self.head(200, {"Content-Length": argument})
            self.stall()
        elif kind == "trickle":
            self.answer_trickle()
        elif kind == "silent":
            self.stall()
        elif kind == "invalid-utf8":
            self.answer(200, b'{"text":"ab\xff\xfecd"}')
        elif kind == "break":
            self.head(200, {"Content-Length": "1000"})
            self.wfile.write(b"0123456789")
            self.hang_up()
        elif kind == "hold":
            if self.wait_while_connected(STATE.release, HOLD_LIMIT_SECONDS):
                self.answer_ok()
        elif kind == "delay":
            time.sleep(int(argument) / 1000)
            self.answer_ok()
        elif kind == "route":
            self.answer_route(path)
        else:
            self.answer(404, b"no such behaviour\n")

    def head(self, status, headers):
        self.send_response(status)
        for name, value in headers.items():
            self.send_header(name, value)
        self.end_headers()

    def answer(self, status, body, headers=None):
        merged = {"Content-Length": str(len(body))}
        merged.update(headers or {})
        self.head(status, merged)
        self.wfile.write(body)

    def answer_ok(self):
        with STATE.lock:
            body = STATE.ok_body
        self.answer(200, body, {"Content-Type": "application/json; charset=utf-8"})

    def answer_and_stall(self, status):
        headers = {"Content-Length": "1000"}
        if 300 <= status < 400:
            headers["Location"] = "/ok/"
        self.head(status, headers)
        self.stall()

    def answer_size(self, size):
        self.head(200, {"Content-Length": str(size)})
        self.write_filler(size, self.wfile.write)

    def answer_chunked(self, size):
        self.head(200, {"Transfer-Encoding": "chunked"})

        def write_chunk(piece):
            self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))

        self.write_filler(size, write_chunk)
        self.wfile.write(b"0\r\n\r\n")

    @staticmethod
    def write_filler(size, write):
        piece = b"a" * 65536
        left = size
        while left > 0:
            part = piece[: min(left, len(piece))]
            write(part)
            left -= len(part)

    def answer_trickle(self):
        self.head(200, {"Content-Length": "100000"})
        for _ in range(100000):
            if STATE.stopping.wait(0.1):
                break
            self.wfile.write(b"a")
        self.close_connection = True

    def answer_route(self, path):
        with STATE.lock:
            route = STATE.routes.get(path)
        if route is None:
            self.answer(404, b"no such route\n")
            return
        body = base64.b64decode(route.get("body_base64", ""))
        self.answer(int(route.get("status", 200)), body, route.get("headers", {}))

    def stall(self):
        self.wait_while_connected(STATE.stopping, STALL_LIMIT_SECONDS)
        self.close_connection = True

    def wait_while_connected(self, event, limit_seconds):
        """Waits for the event; False when the client left or the limit passed first."""
        deadline = time.monotonic() + limit_seconds
        while time.monotonic() < deadline:
            if event.wait(0.05):
                return True
            if self.client_left():
                self.close_connection = True
                return False
        return False

    def client_left(self):
        readable, _, _ = select.select([self.connection], [], [], 0)
        if not readable:
            return False
        try:
            return self.connection.recv(1) == b""
        except ssl.SSLWantReadError:
            return False
        except OSError:
            return True

    def hang_up(self):
        self.close_connection = True
        self.wfile.flush()
        self.connection.shutdown(socket.SHUT_RDWR)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, tls_context):
        self.tls_context = tls_context
        super().__init__(("127.0.0.1", 0), Handler)

    def finish_request(self, request, client_address):
        # The handshake runs on the connection's own thread, so a client that
        # never finishes it cannot block the accepting loop.
        if self.tls_context is not None:
            try:
                request = self.tls_context.wrap_socket(request, server_side=True)
            except (ssl.SSLError, OSError):
                return
        super().finish_request(request, client_address)

    def handle_error(self, request, client_address):
        pass


def make_certificates(directory):
    def openssl(*arguments):
        subprocess.run(["openssl", *arguments], cwd=directory, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    curve = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    openssl("req", "-x509", *curve, "-keyout", "ca.key", "-out", "ca.pem", "-days", "2",
            "-subj", "/CN=Mirl test authority",
            "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    openssl("req", *curve, "-keyout", "server.key", "-out", "server.csr",
            "-subj", "/CN=127.0.0.1")
    with open(os.path.join(directory, "server.ext"), "w", encoding="ascii") as extensions:
        extensions.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n"
                         "basicConstraints=CA:FALSE\n"
                         "extendedKeyUsage=serverAuth\n")
    openssl("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
            "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile", "server.ext")
    return os.path.join(directory, "ca.pem")


def main():
    parser = argparse.ArgumentParser(description="Local misbehaving HTTPS server for tests")
    parser.add_argument("--dir", required=True, help="where the certificates are made")
    parser.add_argument("--exit-on-stdin-eof", action="store_true",
                        help="stop when standard input closes")
    options = parser.parse_args()

    ca_file = make_certificates(options.dir)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(options.dir, "server.pem"),
                            os.path.join(options.dir, "server.key"))

    servers = [Server(context), Server(None)]
    for server in servers:
        threading.Thread(target=server.serve_forever, args=(0.05,), daemon=True).start()

    def stop(*_):
        STATE.stopping.set()
        STATE.release.set()

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    if options.exit_on_stdin_eof:
        def watch_stdin():
            # A raw read: a thread blocked inside sys.stdin's buffered reader
            # holds its lock, and the interpreter aborts when it cannot take
            # that lock on the way out after SIGTERM.
            try:
                while os.read(sys.stdin.fileno(), 4096):
                    pass
            except OSError:
                pass  # an unreadable input counts as a closed one
            stop()
        threading.Thread(target=watch_stdin, daemon=True).start()

    print("READY %d %d %s" % (servers[0].server_address[1], servers[1].server_address[1],
                              ca_file), flush=True)
    while not STATE.stopping.wait(0.05):
        pass
    for server in servers:
        server.shutdown()
        server.server_close()


if __name__ == "__main__":
    main()
