"""A unit's FTP server for the tests: the unit login, a root folder.

usage: unit_ftp_server.py ADDRESS ROOT MODE
MODE normal: a plain server; stall: file downloads never answer (the
server goes on serving other connections);
hostile: name listings also hold names that point outside the folder;
huge: every file is announced as 100 GB and sends without end; endless:
no size is announced and every file sends without end; longlisting: name
listings are over 1 MiB long. A file "mode" in ROOT, when present, names
the mode instead (tests switch modes without a restart).
Prints "ready" once it listens.
"""
import logging
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

address, root, start_mode = sys.argv[1], sys.argv[2], sys.argv[3]


def mode_now():
    try:
        with open(os.path.join(root, "mode")) as f:
            return f.read().strip()
    except OSError:
        return start_mode


HOSTILE_NAMES = ["../victim.txt", "a/b", "..", "Empty Directory", "../x", "/etc/passwd"]


class EndlessProducer:
    """Data without end, as a broken or hostile unit might send."""

    def more(self):
        return b"14/12/26 10:00:00 endless\r\n" * 2048


class UnitHandler(FTPHandler):
    def ftp_RETR(self, file):
        mode = mode_now()
        if mode == "stall":
            return None
        if mode in ("huge", "endless"):
            self.push_dtp_data(EndlessProducer(), isproducer=True, cmd="RETR")
            return file
        return FTPHandler.ftp_RETR(self, file)

    def ftp_SIZE(self, path):
        mode = mode_now()
        if mode == "huge":
            self.respond("213 107374182400")
            return
        if mode == "endless":
            self.respond("502 SIZE not implemented.")
            return
        return FTPHandler.ftp_SIZE(self, path)

    def ftp_NLST(self, path):
        mode = mode_now()
        if mode == "longlisting":
            names = ["log_%08x.txt\x07\x1b[31m" % n for n in range(61283)]
            self.push_dtp_data(("\r\n".join(names) + "\r\n").encode(), cmd="NLST")
            return path
        if mode != "hostile":
            return FTPHandler.ftp_NLST(self, path)
        names = sorted(self.fs.listdir(path)) + HOSTILE_NAMES
        self.push_dtp_data(("\r\n".join(names) + "\r\n").encode(), cmd="NLST")
        return path


logging.basicConfig(level=logging.ERROR)
authorizer = DummyAuthorizer()
authorizer.add_user("user", "quiltmob", root, perm="elradfmw")
UnitHandler.authorizer = authorizer
UnitHandler.banner = "unit ready"
UnitHandler.auth_failed_timeout = 0.05
server = FTPServer((address, 21), UnitHandler)
print("ready", flush=True)
server.serve_forever()
