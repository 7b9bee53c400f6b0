"""A unit's FTP server for the tests: the unit login, a root folder.

usage: unit_ftp_server.py ADDRESS ROOT MODE
MODE normal: a plain server; stall: file downloads never answer;
hostile: name listings also hold names that point outside the folder.
Prints "ready" once it listens.
"""
import logging
import sys
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

address, root, mode = sys.argv[1], sys.argv[2], sys.argv[3]

HOSTILE_NAMES = ["../victim.txt", "a/b", "..", "Empty Directory", "../x", "/etc/passwd"]


class UnitHandler(FTPHandler):
    def ftp_RETR(self, file):
        if mode == "stall":
            time.sleep(60)
        return FTPHandler.ftp_RETR(self, file)

    def ftp_NLST(self, path):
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
