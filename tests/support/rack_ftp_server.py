"""A Kova rack's FTP side for the tests: the unit login on a root folder,
with "\\" taken as a folder separator as well as "/", as the rack does.

usage: rack_ftp_server.py ADDRESS ROOT [options]
  --commands FILE          every command line but the password is appended
                           to FILE as received
  --results FILE           each STOR, DELE, RMD and MKD adds a line
                           "COMMAND path ok|failed" to FILE, the path
                           relative to ROOT with "/" between folders
  --gone-at-card-read N    the rack goes away (the server ends) at the Nth
                           read of a card file ("Card0...")
  --changed-preset-card    a "Card02.cfg" of a preset folder holds other
                           bytes when it is first looked at
  --close-at-store NAME    the control connection is closed when a file of
                           that name is to be stored
  --connections FILE       each new connection adds a line "connect ADDRESS"
                           to FILE, the server address it came to (so one
                           server on 0.0.0.0 tells the units apart)
  --discard                stored files are read and thrown away (for runs
                           that store much)
  --slash-only-while FILE  while FILE exists, "\\" is no folder separator,
                           as on units that know only "/"
  --no-size-while FILE     while FILE exists, SIZE is answered as a command
                           the server does not know (500)
  --no-overwrite-while FILE
                           while FILE exists, RNTO onto a file that is there
                           is refused (550), as on units that rename only
                           to a free name
  --refuse-rename-while FILE
                           while FILE exists, each of its lines "CODE NAME"
                           has the RNTO of a file named NAME (the last part
                           of the RNFR path) refused with CODE (550, 553,
                           450, ...), as on units that hold a file or deny
                           its change
  --max-connections N      sockets served at once, control and data
                           connections and passive listeners (default 512)
Prints "ready" once it listens.
"""
import argparse
import logging
import os

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

parser = argparse.ArgumentParser()
parser.add_argument("address")
parser.add_argument("root")
parser.add_argument("--commands", default="")
parser.add_argument("--results", default="")
parser.add_argument("--gone-at-card-read", type=int, default=0)
parser.add_argument("--changed-preset-card", action="store_true")
parser.add_argument("--close-at-store", default="")
parser.add_argument("--connections", default="")
parser.add_argument("--discard", action="store_true")
parser.add_argument("--max-connections", type=int, default=512)
parser.add_argument("--slash-only-while", default="")
parser.add_argument("--no-size-while", default="")
parser.add_argument("--no-overwrite-while", default="")
parser.add_argument("--refuse-rename-while", default="")
args = parser.parse_args()
root = os.path.realpath(args.root)
card_reads = [0]
changed = set()


def append(path, line):
    if path:
        with open(path, "a") as f:
            f.write(line + "\n")


REFUSALS = {"450": "450 File busy.", "550": "550 Permission denied.", "553": "553 Not allowed."}


def refused_rename(name):
    """The reply refusing the rename of a file named NAME, or None."""
    if not args.refuse_rename_while:
        return None
    try:
        with open(args.refuse_rename_while) as f:
            lines = f.read().split("\n")
    except OSError:
        return None
    for line in lines:
        code, _, refused = line.strip().partition(" ")
        if refused and refused == name:
            return REFUSALS.get(code, code + " Refused.")
    return None


def note(command, path, ok):
    rel = os.path.relpath(os.path.realpath(path), root).replace(os.sep, "/")
    append(args.results, "%s %s %s" % (command, rel, "ok" if ok else "failed"))


class RackFS(AbstractedFS):
    def ftpnorm(self, ftppath):
        if args.slash_only_while and os.path.exists(args.slash_only_while):
            return AbstractedFS.ftpnorm(self, ftppath)
        return AbstractedFS.ftpnorm(self, ftppath.replace("\\", "/"))

    def open(self, filename, mode):
        if args.discard and "w" in mode:
            return open(os.devnull, mode)
        return AbstractedFS.open(self, filename, mode)


class RackHandler(FTPHandler):
    abstracted_fs = RackFS

    def on_connect(self):
        append(args.connections, "connect %s" % self.socket.getsockname()[0])

    def pre_process_command(self, line, cmd, arg):
        if cmd != "PASS":
            append(args.commands, line)
        if cmd == "SIZE" and args.no_size_while and os.path.exists(args.no_size_while):
            self.respond('500 Command "SIZE" not understood.')
            return None
        if args.gone_at_card_read and cmd == "RETR" and arg.startswith("Card0"):
            card_reads[0] += 1
            if card_reads[0] == args.gone_at_card_read:
                os._exit(0)
        # The change is made at the first look at the file (its size comes
        # before its bytes), so size and contents always agree.
        if args.changed_preset_card and cmd in ("SIZE", "RETR") and arg == "Card02.cfg" \
                and "/Presets/" in self.fs.cwd + "/":
            target = self.fs.ftp2fs(arg)
            if target not in changed:
                changed.add(target)
                with open(target, "wb") as f:
                    f.write(b"changed on the rack")
        return FTPHandler.pre_process_command(self, line, cmd, arg)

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
        if args.close_at_store and os.path.basename(file) == args.close_at_store:
            note("STOR", file, False)
            self.close()
            return None
        return self._run("STOR", file, lambda s, p: FTPHandler.ftp_STOR(s, p, mode))

    def ftp_RNTO(self, path):
        refusal = refused_rename(os.path.basename(self._rnfr)) if self._rnfr else None
        if refusal:
            self._rnfr = None
            self.respond(refusal)
            return None
        if self._rnfr and args.no_overwrite_while and os.path.exists(args.no_overwrite_while) \
                and os.path.exists(path):
            self._rnfr = None
            self.respond("550 File exists.")
            return None
        return FTPHandler.ftp_RNTO(self, path)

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
# A refused login is answered at once (tests wait for it).
RackHandler.auth_failed_timeout = 0
server = FTPServer((args.address, 21), RackHandler, backlog=max(100, args.max_connections))
server.max_cons = args.max_connections
print("ready", flush=True)
server.serve_forever()
