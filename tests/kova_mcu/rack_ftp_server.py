"""A Kova rack's FTP server for the tests: the unit login, a root folder,
and a log of the file system commands it carried out or refused.

usage: rack_ftp_server.py ADDRESS ROOT LOG [DROP]
Each STOR, DELE, RMD and MKD adds a line "COMMAND path ok|failed" to LOG,
the path relative to ROOT with "/" between folders. With DROP, the control
connection is closed when a file of that name is to be stored.
Prints "ready" once it listens.
"""
import logging
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

address, root, log_path = sys.argv[1], sys.argv[2], sys.argv[3]
drop = sys.argv[4] if len(sys.argv) > 4 else ""
root = os.path.realpath(root)


def note(command, path, ok):
    rel = os.path.relpath(os.path.realpath(path), root).replace(os.sep, "/")
    with open(log_path, "a") as f:
        f.write("%s %s %s\n" % (command, rel, "ok" if ok else "failed"))


class RackHandler(FTPHandler):
    def respond(self, resp, logfun=logging.debug):
        if resp[:1] in ("4", "5"):
            self._qnms_failed = True
        return FTPHandler.respond(self, resp, logfun)

    def _run(self, command, path, method):
        self._qnms_failed = False
        result = method(self, path)
        note(command, path, not self._qnms_failed)
        return result

    def ftp_STOR(self, file, mode="w"):
        if drop and os.path.basename(file) == drop:
            note("STOR", file, False)
            self.close()
            return None
        return self._run("STOR", file, lambda s, p: FTPHandler.ftp_STOR(s, p, mode))

    def ftp_DELE(self, path):
        return self._run("DELE", path, FTPHandler.ftp_DELE)

    def ftp_RMD(self, path):
        return self._run("RMD", path, FTPHandler.ftp_RMD)

    def ftp_MKD(self, path):
        return self._run("MKD", path, FTPHandler.ftp_MKD)


logging.basicConfig(level=logging.ERROR)
authorizer = DummyAuthorizer()
authorizer.add_user("user", "quiltmob", root, perm="elradfmw")
RackHandler.authorizer = authorizer
RackHandler.banner = "rack ready"
server = FTPServer((address, 21), RackHandler)
print("ready", flush=True)
server.serve_forever()
