#!/usr/bin/env python3
"""A small local promotion server for trying the game's promotions and for the download tests
(standard library only).

Try the promotions by hand:

  python3 tests/promo_server.py                  # prints http://127.0.0.1:PORT/, Ctrl+C stops it
  build/zorelle --promo-server http://127.0.0.1:PORT/

It serves the files under ROOT (default: tests/fixtures/promo_server, which holds the exit list,
the more-games list and their pictures under zorelle/). Point the game at one of these base
addresses instead to see how it copes with a server that misbehaves:

  http://127.0.0.1:PORT/_status/404/   every file answers 404 (any CODE works: _status/500/ ...)
  http://127.0.0.1:PORT/_junk/         every file is junk: neither XML nor a picture
  http://127.0.0.1:PORT/_slow/         every file arrives in small pieces (in about 0.2 s)

and with --picture-delay 6 every picture arrives 6 s late (the promotion overlay gives up after
5 s). Each request is logged on stderr.

Test addresses (used by the download tests):

  /_status/CODE        answers with that HTTP status
  /_never              reads the request and never answers (the connection stays open)
  /_junk               200 with bytes that are neither XML nor a picture
  /_huge               200 announcing and sending a 5 MiB body
  /_huge_stream        200 without a length, streaming until the client gives up
  /_slow/PATH          the file PATH, sent in small pieces with pauses (arrives in ~0.2 s)
  /_late/PATH          the file PATH, sent whole after 1.5 s
  /_stall/PATH         half of the file PATH, then nothing more
  /_redirect/PATH      302 to /PATH
  /_redirect_file      302 to a file: address (a client must not follow it)

With --port-only (what the tests pass) it prints only the port as the first line on stdout, logs
nothing and exits when its stdin reaches end of file (the test process went away) or on SIGTERM.
"""
import argparse
import http.server
import os
import signal
import sys
import threading
import time

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures", "promo_server")
HOLD = threading.Event()  # never set: held answers wait for the process to end
PICTURE_DELAY = 0.0       # seconds every picture from ROOT waits before it is sent
LOG = False               # log each request on stderr


def content_type(path):
    if path.endswith(".xml"):
        return "text/xml; charset=utf-8"
    if path.endswith(".png"):
        return "image/png"
    return "application/octet-stream"


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):
        pass  # requests are logged once they are answered (log_request)

    def log_request(self, code="-", size="-"):
        if LOG:
            sys.stderr.write("%s %s %s\n" % (self.command, self.path, code))
            sys.stderr.flush()

    def start_file(self, p, prefix):
        """Sends the headers of the file behind the prefix and returns its bytes (None: 404 sent)."""
        body = self.file_bytes(p[len(prefix):])
        if body is None:
            self.send_plain(404, b"missing\n")
            return None
        self.send_response(200)
        self.send_header("Content-Type", content_type(p))
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        return body

    def file_bytes(self, rel):
        rel = rel.lstrip("/")
        if ".." in rel.split("/"):
            return None
        path = os.path.join(ROOT, rel)
        if not os.path.isfile(path):
            return None
        with open(path, "rb") as f:
            return f.read()

    def send_plain(self, code, body=b"", ctype="text/plain", length=True):
        self.send_response(code)
        self.send_header("Content-Type", ctype)
        if length:
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if body:
            self.wfile.write(body)

    def do_GET(self):
        try:
            self.route(self.path.split("?", 1)[0])
        except (BrokenPipeError, ConnectionResetError):
            pass

    def route(self, p):
        if p.startswith("/_status/"):
            code = p[len("/_status/"):].split("/", 1)[0]
            self.send_plain(int(code) if code.isdigit() else 500, b"status page\n")
        elif p == "/_never":
            HOLD.wait()
        elif p == "/_junk" or p.startswith("/_junk/"):
            self.send_plain(200, b"\x00\x01<<not xml &&& \xff\xfe at all", "text/xml")
        elif p == "/_huge":
            size = 5 * 1024 * 1024
            self.send_response(200)
            self.send_header("Content-Type", "text/xml")
            self.send_header("Content-Length", str(size))
            self.end_headers()
            piece = b"x" * 65536
            for _ in range(size // len(piece)):
                self.wfile.write(piece)
        elif p == "/_huge_stream":
            self.send_response(200)
            self.send_header("Content-Type", "text/xml")
            self.send_header("Connection", "close")
            self.end_headers()
            self.close_connection = True
            piece = b"y" * 65536
            for _ in range(200):  # 12.5 MiB at most
                self.wfile.write(piece)
                self.wfile.flush()
        elif p.startswith("/_slow/"):
            body = self.start_file(p, "/_slow/")
            if body is None:
                return
            step = max(1, len(body) // 5)
            for i in range(0, len(body), step):
                self.wfile.write(body[i:i + step])
                self.wfile.flush()
                time.sleep(0.04)
        elif p.startswith("/_late/"):
            time.sleep(1.5)
            body = self.start_file(p, "/_late/")
            if body is not None:
                self.wfile.write(body)
        elif p.startswith("/_stall/"):
            body = self.start_file(p, "/_stall/")
            if body is None:
                return
            self.wfile.write(body[: len(body) // 2])
            self.wfile.flush()
            HOLD.wait()
        elif p.startswith("/_redirect/"):
            self.send_response(302)
            self.send_header("Location", "/" + p[len("/_redirect/"):])
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif p == "/_redirect_file":
            self.send_response(302)
            self.send_header("Location", "file:///etc/hostname")
            self.send_header("Content-Length", "0")
            self.end_headers()
        else:
            body = self.file_bytes(p)
            if body is None:
                return self.send_plain(404, b"missing\n")
            if PICTURE_DELAY > 0 and p.endswith(".png"):
                time.sleep(PICTURE_DELAY)
            self.send_plain(200, body, content_type(p))


def watch_stdin():
    try:
        while sys.stdin.buffer.read(4096):
            pass
    except Exception:
        pass
    os._exit(0)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    request_queue_size = 64  # tests open many connections at once

    def handle_error(self, request, client_address):
        pass  # clients that give up (resets, aborted bodies) are part of the tests


def parse_args(argv):
    parser = argparse.ArgumentParser(
        prog="promo_server.py", description=__doc__,
        formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("root", nargs="?", default=ROOT,
                        help="folder to serve (default: tests/fixtures/promo_server)")
    parser.add_argument("--port", type=int, default=0,
                        help="port on 127.0.0.1 (default: a free one the system picks)")
    parser.add_argument("--picture-delay", type=float, default=0.0, metavar="SECONDS",
                        help="hold every picture (.png) this long before sending it")
    parser.add_argument("--port-only", action="store_true",
                        help="for tests: print only the port, log nothing, exit when stdin closes")
    return parser.parse_args(argv)


def main(argv=None):
    global ROOT, PICTURE_DELAY, LOG
    args = parse_args(sys.argv[1:] if argv is None else argv)
    ROOT = os.path.abspath(args.root)
    PICTURE_DELAY = max(0.0, args.picture_delay)
    LOG = not args.port_only
    if not os.path.isdir(ROOT):
        sys.exit("promo_server.py: %s is not a folder" % ROOT)
    try:
        server = Server(("127.0.0.1", args.port), Handler)
    except OSError as e:
        sys.exit("promo_server.py: cannot listen on port %d: %s" % (args.port, e.strerror))
    port = server.server_address[1]
    if args.port_only:
        print(port, flush=True)
        threading.Thread(target=watch_stdin, daemon=True).start()
    else:
        print("http://127.0.0.1:%d/" % port, flush=True)
        sys.stderr.write("serving %s (Ctrl+C stops)\n" % ROOT)
        sys.stderr.flush()
    signal.signal(signal.SIGTERM, lambda *_: os._exit(0))
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
