#!/usr/bin/env python3
"""A release's download address on the loopback address, for the release's
test: the files in FOLDER over HTTP, with the folder's listing, as uscan
reads a project's download page. It writes the port it listens on to
PORT_FILE and serves until it is ended.

    downloads.py PORT_FILE FOLDER
"""
import functools
import http.server
import os
import sys


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *_):
        pass


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    port_file, folder = sys.argv[1], sys.argv[2]
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0),
                                             functools.partial(Quiet, directory=folder))
    partial = port_file + ".partial"
    with open(partial, "w") as file:
        file.write(str(server.server_address[1]))
    os.rename(partial, port_file)
    server.serve_forever()
