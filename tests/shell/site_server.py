#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""A small web site for the shell's tests, on 127.0.0.1 only.

site_server.py LIFETIME [CERT KEY]: serves HTTP (HTTPS with CERT and KEY) on a free port,
prints the port on the first line of standard output and each request as "METHOD PATH STATUS"
after it. It stops after LIFETIME seconds or when its standard input closes.
"""
import base64
import html
import http.server
import ssl
import sys
import threading

USER, PASSWORD = "adjuster", "Kc7;pa{ss}"
PROXY_USER, PROXY_PASSWORD = "lab", "pr0xy:pass"


def basic(user, password):
    return "Basic " + base64.b64encode(f"{user}:{password}".encode()).decode()


class Site(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, body=b"", headers=()):
        self.send_response(status)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        self.send_header("Connection", "close")
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)
        print(f"{self.command} {self.path} {status}", flush=True)

    def page(self, text):
        return (f"<!doctype html><html><head><meta charset='utf-8'><title>site</title></head>"
                f"<body><p id='text'>{text}</p></body></html>").encode()

    def do_GET(self):
        if self.path.startswith("http://"):  # a request to this server as a proxy
            if self.headers.get("Proxy-Authorization") != basic(PROXY_USER, PROXY_PASSWORD):
                return self.answer(407, self.page("proxy refused"),
                                   [("Proxy-Authenticate", 'Basic realm="lab proxy"')])
            return self.answer(200, self.page("through the proxy"))
        path = self.path.split("?")[0]
        if path == "/auth":
            if self.headers.get("Authorization") != basic(USER, PASSWORD):
                return self.answer(401, self.page("the server's own 401 page"),
                                   [("WWW-Authenticate", 'Basic realm="Claims office"')])
            return self.answer(200, self.page("welcome " + USER))
        if path == "/set":
            return self.answer(200, self.page("set"), [
                ("Set-Cookie", "kept=1; Max-Age=86400; Path=/"),
                ("Set-Cookie", "session=1; Path=/")])
        if path == "/headers":
            cookies = html.escape(self.headers.get("Cookie", ""))
            language = html.escape(self.headers.get("Accept-Language", ""))
            return self.answer(200, self.page(f"cookies=[{cookies}] language=[{language}]"))
        if path == "/empty500":
            return self.answer(500)
        return self.answer(200, self.page("page " + html.escape(path)))


def main():
    lifetime = float(sys.argv[1])
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Site)
    server.daemon_threads = True
    if len(sys.argv) > 3:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[2], sys.argv[3])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    timer = threading.Timer(lifetime, server.shutdown)
    timer.daemon = True
    timer.start()
    threading.Thread(target=lambda: (sys.stdin.read(), server.shutdown()), daemon=True).start()
    server.serve_forever()


if __name__ == "__main__":
    main()
