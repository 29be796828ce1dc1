#!/usr/bin/env python3
"""A time-stamping authority on the loopback address, for the release's
test: RFC 3161 requests over HTTP (what osslsigncode's -ts sends), each
answered by `openssl ts -reply` with the key and certificate that CONFIG
names. openssl answers a request from a file, and serves none over HTTP;
this is that server. It writes the port it listens on to PORT_FILE and
serves until it is ended (loopback.py).

    tsa.py PORT_FILE CONFIG
"""
import http.server
import os
import subprocess
import sys
import tempfile

import loopback


class TimeStampRequests(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        request = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        with tempfile.TemporaryDirectory(prefix="morvalen-tsa-") as work:
            query, reply = os.path.join(work, "query.tsq"), os.path.join(work, "reply.tsr")
            with open(query, "wb") as file:
                file.write(request)
            answered = subprocess.run(["openssl", "ts", "-reply", "-config", CONFIG, "-queryfile", query,
                                       "-out", reply], capture_output=True, text=True)
            body = open(reply, "rb").read() if answered.returncode == 0 else answered.stderr.encode()
        self.send_response(200 if answered.returncode == 0 else 500)
        self.send_header("Content-Type", "application/timestamp-reply")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    PORT_FILE, CONFIG = sys.argv[1], sys.argv[2]
    loopback.serve(TimeStampRequests, PORT_FILE)
