"""What the release test's servers share: an HTTP server on the loopback
address, on a port the system picks, which it writes to PORT_FILE (whole,
by a rename, so that a reader never sees part of it); it then serves until
it is ended. Requests are not logged."""
import functools
import http.server
import os


def serve(handler, port_file, **options):
    """Serves HANDLER, a request handler class, made with OPTIONS."""
    quiet = type("Quiet" + handler.__name__, (handler,), {"log_message": lambda *_: None})
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(quiet, **options))
    with open(port_file + ".part", "w") as file:
        file.write(str(server.server_address[1]))
    os.replace(port_file + ".part", port_file)
    server.serve_forever()
