#!/usr/bin/env python3
"""HTTPS server of the upload tests.

Usage: tls_server.py CERT KEY

Listens on 127.0.0.1 on a free port, prints that port on its first line and
answers every PUT with 200 until it is stopped. Clients that refuse the
certificate only end their own connection.
"""

import http.server
import ssl
import sys


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'

    def do_PUT(self):
        length = int(self.headers.get('Content-Length', '0'))
        self.rfile.read(length)
        body = b'tls-answer'
        self.send_response(200)
        self.send_header('Content-Type', 'text/plain')
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def main():
    cert, key = sys.argv[1], sys.argv[2]
    server = http.server.HTTPServer(('127.0.0.1', 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == '__main__':
    main()
