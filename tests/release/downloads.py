#!/usr/bin/env python3
"""A release's download address on the loopback address, for the release's
test: the files in FOLDER over HTTP, with the folder's listing, as uscan
reads a project's download page. It writes the port it listens on to
PORT_FILE and serves until it is ended (loopback.py).

    downloads.py PORT_FILE FOLDER
"""
import http.server
import sys

import loopback

if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    loopback.serve(http.server.SimpleHTTPRequestHandler, sys.argv[1], directory=sys.argv[2])
