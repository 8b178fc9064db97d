#!/usr/bin/python3
"""Stand-in of the web mail service for the test bed.

Serves a small mail application over HTTPS on 443 and 444 and plain HTTP on 80, 3000 and 3001,
on every address of the (private) network namespace. Every request is written to
requests.jsonl; pages post results to /__report (reports.jsonl); the sign-in completion
records its code (auth.jsonl); a TLS handshake that fails goes to handshakes.jsonl. Files of an
extra pages folder are served at their own paths, before the built-in routes. Prints "ready"
once every port listens.
"""
import argparse
import hashlib
import html
import json
import mimetypes
import os
import re
import socket
import socketserver
import ssl
import string
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, unquote, urlsplit

import record

SITE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "site")
LOCALE = r"[A-Za-z-]{2,6}"
LISTENERS = ((443, True), (444, True), (80, False), (3000, False), (3001, False))
STATIC = {"/static/app.css", "/static/app.js"}


def template(name, **values):
    with open(os.path.join(SITE, name), encoding="utf-8") as f:
        text = string.Template(f.read())
    return text.substitute({k: html.escape(v) for k, v in values.items()})


def public_page(locale, title, heading, text, brand="Velto"):
    return template("public.html", locale=locale, title=title, heading=heading, text=text, brand=brand)


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "VeltoBedService/1.0"

    # -- plumbing ---------------------------------------------------------------
    def log_message(self, format, *args):  # requests.jsonl is the log
        pass

    def _record_request(self):
        record.append(self.server.files["requests"], {
            "method": self.command, "scheme": self.server.scheme, "port": self.server.port,
            "host": self.headers.get("Host"), "path": self.path,
            "user_agent": self.headers.get("User-Agent"), "origin": self.headers.get("Origin"),
            "referer": self.headers.get("Referer"), "cookie": self.headers.get("Cookie"),
        })

    def _send(self, status, body=b"", content_type="text/html; charset=utf-8", headers=()):
        if isinstance(body, str):
            body = body.encode()
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        self.send_header("Access-Control-Allow-Origin", "*")
        for name, value in (*headers, *getattr(self, "chosen_headers", ())):
            self.send_header(name, value)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def _body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length > 0 else b""

    # -- methods -----------------------------------------------------------------
    def do_GET(self):
        self._record_request()
        # "__header=Name: value" in the query (repeatable) adds that response header.
        self.chosen_headers = tuple(tuple(part.strip() for part in h.split(":", 1)) for h in
                                    parse_qs(urlsplit(self.path).query).get("__header", []) if ":" in h)
        self._route_get()

    do_HEAD = do_GET

    def do_POST(self):
        self._record_request()
        body = self._body()
        if urlsplit(self.path).path == "/__report":
            self._report(body)
        else:
            self._route_get()

    def do_OPTIONS(self):
        self._record_request()
        self._send(204, headers=(("Access-Control-Allow-Methods", "GET, POST"),
                                 ("Access-Control-Allow-Headers", "Content-Type")))

    # -- routes ------------------------------------------------------------------
    def _report(self, body):
        text = body.decode("utf-8", "replace")
        try:
            data = json.loads(text)
        except ValueError:
            data = text
        record.append(self.server.files["reports"], {
            "host": self.headers.get("Host"), "page": self.headers.get("Referer"),
            "user_agent": self.headers.get("User-Agent"), "data": data})
        self._send(204)

    def _route_get(self):
        url = urlsplit(self.path)
        path = url.path
        host = (self.headers.get("Host") or "").split(":")[0].lower()
        if self._serve_extra_page(path):
            return
        if path.startswith(DOWNLOADS):
            return self._serve_download(path[len(DOWNLOADS):], parse_qs(url.query))
        if path == "/__redirect":  # a server redirect: 302 to the "to" parameter
            return self._send(302, "", headers=(("Location", parse_qs(url.query).get("to", ["/"])[0]),))
        if path == "/__auth":  # asks for HTTP authentication until it gets some
            return self._challenge()
        if path in STATIC:
            return self._serve_file(os.path.join(SITE, os.path.basename(path)))
        if host == "other.test":
            return self._send(200, public_page("en", "Other site", "Another site",
                                               "A page outside the mail service.", brand="Other"))
        if self.server.port in (3000, 3001):
            return self._send(200, public_page("en", "Development server", "Development server",
                                               "The local development origin."))
        m = re.fullmatch(rf"/({LOCALE})/login", path)
        if m:
            return self._send(200, template("login.html", locale=m.group(1)))
        if re.fullmatch(rf"/({LOCALE})/account/(inbox)?", path):
            return self._send(200, template("inbox.html"))
        m = re.fullmatch(rf"/({LOCALE})/account/thread/([^/]+)", path)
        if m:
            return self._send(200, template("thread.html", thread_id=unquote(m.group(2))))
        if path == "/api/auth/desktop/complete":
            return self._complete_sign_in(url.query)
        if path == "/api/webmail/sign-in":
            return self._web_mail_sign_in(parse_qs(url.query).get("next", ["/en/account/"])[0])
        m = re.fullmatch(rf"/({LOCALE})/pricing", path)
        if m:
            return self._send(200, public_page(m.group(1), "Pricing · Velto", "Plans and pricing",
                                               "Pick the plan that fits your mail."))
        if path == "/":
            return self._send(200, public_page("en", "Velto", "Velto Mail", "Mail that stays out of your way."))
        self._send(404, public_page("en", "Not found", "Not found", f"Nothing lives at {path}."))

    def _challenge(self):
        if self.headers.get("Authorization"):
            return self._send(200, "<p>credentials received</p>")
        self._send(401, "<p>sign in first</p>", headers=(("WWW-Authenticate", 'Basic realm="Velto Mail"'),))

    def _complete_sign_in(self, query):
        codes = parse_qs(query, keep_blank_values=True).get("code")
        record.append(self.server.files["auth"], {
            "code": codes[0] if codes else None, "query": query,
            "user_agent": self.headers.get("User-Agent")})
        self._send(302, "", headers=(("Location", "/en/account/"),))

    def _web_mail_sign_in(self, target):
        """A web mail's sign-in: a session cookie (no lifetime) and a "remember me" cookie of a
        day, then on to the app."""
        token = os.urandom(8).hex()
        self._send(302, "", headers=(
            ("Set-Cookie", f"wm_session={token}; Path=/; Secure; HttpOnly; SameSite=Lax"),
            ("Set-Cookie", f"wm_remember=r{token}; Max-Age=86400; Path=/; Secure; SameSite=Lax"),
            ("Location", target)))

    def _serve_extra_page(self, path):
        root = self.server.pages
        if not root:
            return False
        target = os.path.realpath(os.path.join(root, unquote(path).lstrip("/")))
        if not (target == root or target.startswith(root + os.sep)):
            return False
        if os.path.isdir(target):
            target = os.path.join(target, "index.html")
        if not os.path.isfile(target):
            return False
        self._serve_file(target)
        return True

    def _serve_file(self, path):
        with open(path, "rb") as f:
            body = f.read()
        # A page without an extension (e.g. one that replaces /en/login) is HTML.
        kind = mimetypes.guess_type(path)[0] or "text/html"
        if kind.startswith("text/") or kind in ("application/javascript", "application/json"):
            kind += "; charset=utf-8"
        self._send(200, body, kind)


    # -- downloads ---------------------------------------------------------------------
    # /__download/KIND?size=N[&name=NAME][&disposition=HEADER][&rate=BYTES_A_SECOND]: a body of
    # download_body(N) bytes.
    #   attachment  application/octet-stream with "Content-Disposition: attachment" (filename NAME,
    #               or the whole header given as disposition)
    #   unshowable  a type the view cannot show, without Content-Disposition
    #   plain       text/plain, shown by the view unless the link says download
    #   stream      an attachment sent in pieces, at `rate` bytes a second when given
    #   broken      an attachment that announces N bytes and breaks off after half of them
    def _serve_download(self, kind, query):
        size = int(query.get("size", ["1000"])[0])
        name = query.get("name", ["file.bin"])[0]
        attachment = query.get("disposition", [f"attachment; filename=\"{name}\""])[0]
        types = {"attachment": "application/octet-stream", "unshowable": "application/x-velto-unshowable",
                 "plain": "text/plain; charset=utf-8", "stream": "application/octet-stream",
                 "broken": "application/octet-stream"}
        if kind not in types:
            return self._send(404, "no such download")
        self.send_response(200)
        self.send_header("Content-Type", types[kind])
        self.send_header("Content-Length", str(size))
        self.send_header("Cache-Control", "no-store")
        if kind in ("attachment", "stream", "broken"):
            self.send_header("Content-Disposition", attachment)
        self.end_headers()
        if self.command == "HEAD":
            return
        rate = int(query.get("rate", ["0"])[0])
        limit = size // 2 if kind == "broken" else size
        sent = 0
        for piece in download_pieces(size):
            piece = piece[:limit - sent]
            if not piece:
                break
            self.wfile.write(piece)
            sent += len(piece)
            if rate:
                time.sleep(len(piece) / rate)
        self.wfile.flush()
        if kind == "broken":
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)


def download_pieces(size, piece=1 << 16):
    """The body of a download of `size` bytes, in pieces: a 64 KiB block of hash output, repeated."""
    block = b"".join(hashlib.sha256(str(i).encode()).digest() for i in range(piece // 32))
    for start in range(0, size, piece):
        yield block[:min(piece, size - start)]


DOWNLOADS = "/__download/"


class Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    address_family = socket.AF_INET6

    def __init__(self, port, tls, files, pages):
        self.port = port
        self.scheme = "https" if tls else "http"
        self.tls = tls
        self.files = files
        self.pages = pages
        super().__init__(("::", port), Handler)

    def server_bind(self):
        # One dual-stack socket serves 127.0.0.1, 127.0.0.2 and ::1 alike.
        self.socket.setsockopt(socket.IPPROTO_IPV6, socket.IPV6_V6ONLY, 0)
        socketserver.TCPServer.server_bind(self)
        self.server_name, self.server_port = "localhost", self.port

    def finish_request(self, request, client_address):
        # The TLS handshake runs on the request's own thread, never blocking accept().
        if self.tls:
            SNI.name = None
            try:
                request = self.tls.wrap_socket(request, server_side=True)
            except (ssl.SSLError, OSError) as failure:
                # handshakes.jsonl: the handshakes that failed, by the name the client asked for.
                record.append(self.files["handshakes"], {"host": SNI.name, "error": type(failure).__name__})
                return
        super().finish_request(request, client_address)

    def handle_error(self, request, client_address):
        exc = sys.exc_info()[1]
        if not isinstance(exc, (ConnectionError, ssl.SSLError, TimeoutError)):
            super().handle_error(request, client_address)


# The name a TLS client asked for (SNI), on the thread of its handshake.
SNI = threading.local()


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--out", required=True, help="folder for the JSON-lines files")
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--pages", help="folder of extra pages, served at their paths")
    parser.add_argument("--host-cert", nargs=3, action="append", default=[], metavar=("HOST", "CERT", "KEY"),
                        help="serve HOST (by SNI) with this certificate instead")
    args = parser.parse_args()

    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    by_host = {}
    for host, cert, key in args.host_cert:
        by_host[host] = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        by_host[host].load_cert_chain(cert, key)

    def pick_certificate(sock, server_name, _context):
        SNI.name = server_name
        if server_name in by_host:
            sock.context = by_host[server_name]
    context.sni_callback = pick_certificate
    files = {name: os.path.join(args.out, f"{name}.jsonl") for name in ("requests", "reports", "auth", "handshakes")}
    pages = os.path.realpath(args.pages) if args.pages else None
    servers = [Server(port, context if tls else None, files, pages) for port, tls in LISTENERS]
    for server in servers:
        threading.Thread(target=server.serve_forever, daemon=True).start()
    print("ready", flush=True)
    threading.Event().wait()


if __name__ == "__main__":
    main()
