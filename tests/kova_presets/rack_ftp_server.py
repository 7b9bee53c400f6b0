"""A Kova rack's file system over FTP for the tests: the rack takes "\\" as
its folder separator, as well as "/".

usage: rack_ftp_server.py ADDRESS ROOT MODE LOG
MODE normal: a plain rack; drop: the rack goes away (the server ends) at
the third card file read; changed: a "Card02.cfg" of a preset folder holds
other bytes when it is read. Every command line is appended to LOG.
Prints "ready" once it listens.
"""
import logging
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

address, root, mode, log = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
card_reads = [0]
changed = set()


class RackFS(AbstractedFS):
    def ftpnorm(self, ftppath):
        return AbstractedFS.ftpnorm(self, ftppath.replace("\\", "/"))


class RackHandler(FTPHandler):
    abstracted_fs = RackFS

    def pre_process_command(self, line, cmd, arg):
        if cmd != "PASS":
            with open(log, "a") as f:
                f.write(line + "\n")
        if mode == "drop" and cmd == "RETR" and arg.startswith("Card0"):
            card_reads[0] += 1
            if card_reads[0] == 3:
                os._exit(0)
        # The change is made at the first look at the file (its size comes
        # before its bytes), so size and contents always agree.
        if mode == "changed" and cmd in ("SIZE", "RETR") and arg == "Card02.cfg" \
                and "/Presets/" in self.fs.cwd + "/":
            target = self.fs.ftp2fs(arg)
            if target not in changed:
                changed.add(target)
                with open(target, "wb") as f:
                    f.write(b"changed on the rack")
        return FTPHandler.pre_process_command(self, line, cmd, arg)


logging.basicConfig(level=logging.ERROR)
authorizer = DummyAuthorizer()
authorizer.add_user("user", "quiltmob", root, perm="elradfmw")
RackHandler.authorizer = authorizer
RackHandler.banner = "rack ready"
server = FTPServer((address, 21), RackHandler)
print("ready", flush=True)
server.serve_forever()
