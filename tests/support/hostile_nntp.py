#!/usr/bin/env python3
"""hostile_nntp.py MODE [compress]

A small news server on a free port of 127.0.0.1 (printed on the first line
of standard output) with three groups, g.first, g.hostile and g.after, of
ten articles each, numbered 1 to 10, Message-ID <N.GROUP@hostile.test>.
It answers CAPABILITIES, MODE READER, GROUP, OVER, ARTICLE and QUIT, each
connection on a thread of its own. MODE "honest" answers as RFC 3977 says;
every other MODE breaks one behaviour, in g.hostile only:

  over-newest-first     the overview lists its lines newest first
  over-number-5x        the overview gives "5x" for 5
  over-number-plus      the overview gives "+6" for 6
  over-number-2-63      the overview gives 2^63-1 for 7
  over-outside          the overview lists 11 as well, not asked for
  article-other-number  ARTICLE 3 is answered with article 4
  article-other-id      ARTICLE 3 is answered with another Message-ID
  article-without-text  ARTICLE 3 is answered by its status line alone
  block-after-group     GROUP's line is followed by an empty overview block
  group-near-2-63       GROUP gives numbers near 2^63
  group-negative        GROUP gives a negative low number
  group-count-disagrees GROUP gives ten articles between 10 and 1
  status-line-long      GROUP's line is 5,000 bytes long
  oversize-told         article 5 is 200,000 bytes, and the overview says so
  oversize-untold       article 5 is 200,000 bytes, the overview says 900
  slow-status           ARTICLE replies come one byte a second
  slow-text             ARTICLE's text comes one byte a second
  bad-message-id        article 4's Message-ID is "<no-at-sign>"
  block-after-last-article  article 10 comes twice for one ARTICLE 10
  block-after-listing   the overview is followed by an empty overview block

These count the GROUPs of g.hostile on a connection (a client that plans
ahead asks it once for its numbers, then with its listing, then with its
articles):

  group-gone-later      from the second on it is 411, the group selected
                        before stays selected
  group-shrinks-later   from the second on it says "211 3 8 10": articles
                        1 to 7 are gone from the overview and from ARTICLE
  block-after-second-group  the second is followed by an empty overview block
  group-gone-at-articles    the third is 411

With "compress" the server offers COMPRESS DEFLATE (RFC 8054), flushes
after each reply, and a connection that has not turned it on is answered
"483" to GROUP: a client that reconnects must compress again.

Ends after 120 seconds.
"""
import socketserver
import sys
import threading
import time
import zlib

MODE = sys.argv[1]
COMPRESS = sys.argv[2:] == ["compress"]
GROUPS = ["g.first", "g.hostile", "g.after"]
HOSTILE = "g.hostile"


def message_id(group, n):
    if MODE == "bad-message-id" and group == HOSTILE and n == 4:
        return "<no-at-sign>"
    return "<%d.%s@hostile.test>" % (n, group)


def article(group, n):
    body = "Article %d of %s.\r\n" % (n, group)
    if MODE.startswith("oversize") and group == HOSTILE and n == 5:
        body += ("x" * 99 + "\r\n") * 2000
    return ("Path: hostile.test!not-for-mail\r\nFrom: Poster <poster@hostile.test>\r\n"
            "Newsgroups: %s\r\nSubject: Test %d\r\nDate: Sat, 02 Jan 2027 10:00:00 +0000\r\n"
            "Message-ID: %s\r\n\r\n%s" % (group, n, message_id(group, n), body))


def overview_line(group, n):
    size = len(article(group, n))
    if MODE == "oversize-untold" and group == HOSTILE and n == 5:
        size = 900
    number = str(n)
    if group == HOSTILE:
        number = {("over-number-5x", 5): "5x", ("over-number-plus", 6): "+6",
                  ("over-number-2-63", 7): str(2**63 - 1)}.get((MODE, n), number)
    return "%s\tTest %d\tPoster <poster@hostile.test>\tSat, 02 Jan 2027 10:00:00 +0000\t%s\t\t%d\t3\r\n" % (
        number, n, message_id(group, n), size)


class Session(socketserver.StreamRequestHandler):
    deflate = None  # our stream, once COMPRESS is on
    inflate = None  # the client's
    pending = b""   # read, not yet taken (inflated)

    def put(self, data):
        if self.deflate:
            data = self.deflate.compress(data) + self.deflate.flush(zlib.Z_SYNC_FLUSH)
        self.wfile.write(data)

    def send(self, text, slow=False):
        data = text.encode("latin-1")
        if not slow:
            self.put(data)
            return
        for i in range(len(data)):
            self.put(data[i:i + 1])
            self.wfile.flush()
            time.sleep(1)

    def readline(self):
        while b"\n" not in self.pending:
            chunk = self.request.recv(65536)
            if not chunk:
                return b""
            self.pending += self.inflate.decompress(chunk) if self.inflate else chunk
        line, _, self.pending = self.pending.partition(b"\n")
        return line + b"\n"

    def start_compression(self):
        self.send("206 compression active\r\n")
        self.deflate = zlib.compressobj(6, zlib.DEFLATED, -15)
        self.inflate = zlib.decompressobj(-15)
        self.pending = self.inflate.decompress(self.pending)

    def group_reply(self, name):
        if name not in GROUPS:
            return "411 no such group\r\n"
        if name == HOSTILE:
            self.hostile_asked += 1
            later = self.hostile_asked >= 2
            if (MODE == "group-gone-later" and later) or (MODE == "group-gone-at-articles" and self.hostile_asked == 3):
                return "411 gone a moment ago\r\n"
            if MODE == "group-shrinks-later" and later:
                self.shrunk = True
                return "211 3 8 10 %s\r\n" % name
            if MODE == "block-after-second-group" and self.hostile_asked == 2:
                return "211 10 1 10 %s\r\n224 overview follows\r\n.\r\n" % name
            special = {
                "block-after-group": "211 10 1 10 %s\r\n224 overview follows\r\n.\r\n" % name,
                "group-near-2-63": "211 10 %d %d %s\r\n" % (2**63 - 10, 2**63 - 1, name),
                "group-negative": "211 10 -5 10 %s\r\n" % name,
                "group-count-disagrees": "211 10 10 1 %s\r\n" % name,
                "status-line-long": "211 10 1 10 %s %s\r\n" % (name, "x" * 5000),
            }
            if MODE in special:
                return special[MODE]
        return "211 10 1 10 %s\r\n" % name

    def over_reply(self, group, arg):
        low, _, high = arg.partition("-")
        first = int(low)
        last = int(high) if high else (10 if "-" in arg else first)
        numbers = [n for n in range(self.lowest(group), 11) if first <= n <= last]
        if group == HOSTILE and MODE == "over-newest-first":
            numbers.reverse()
        lines = [overview_line(group, n) for n in numbers]
        if group == HOSTILE and MODE == "over-outside":
            lines.append(overview_line(group, 11))
        junk = "224 overview follows\r\n.\r\n" if group == HOSTILE and MODE == "block-after-listing" else ""
        return "224 overview follows\r\n" + "".join(lines) + ".\r\n" + junk

    def lowest(self, group):
        return 8 if group == HOSTILE and self.shrunk else 1

    def article_reply(self, group, n):
        if not self.lowest(group) <= n <= 10:
            return "423 no such article\r\n"
        status = "220 %d %s article follows\r\n" % (n, message_id(group, n))
        text = "".join(("." + line if line.startswith(".") else line) + "\r\n"
                       for line in article(group, n).split("\r\n")[:-1]) + ".\r\n"
        if group == HOSTILE and n == 3:
            if MODE == "article-other-number":
                return self.article_reply(group, 4)
            if MODE == "article-other-id":
                return "220 3 <other@hostile.test>\r\n" + text
            if MODE == "article-without-text":
                return status
        if group == HOSTILE and n == 10 and MODE == "block-after-last-article":
            return (status + text) * 2
        return status + text

    def handle(self):
        group = None
        self.hostile_asked = 0
        self.shrunk = False
        self.send("200 hostile.test ready\r\n")
        while True:
            line = self.readline()
            if not line:
                return
            words = line.decode("latin-1").strip().split(" ")
            verb = words[0].upper()
            hostile = group == HOSTILE
            if verb == "CAPABILITIES":
                offer = "COMPRESS DEFLATE\r\n" if COMPRESS and not self.deflate else ""
                self.send("101 capabilities\r\nVERSION 2\r\nREADER\r\nOVER\r\n" + offer + ".\r\n")
            elif verb == "COMPRESS" and COMPRESS and not self.deflate and words[1:] == ["DEFLATE"]:
                self.start_compression()
            elif verb == "GROUP" and COMPRESS and not self.deflate:
                self.send("483 COMPRESS DEFLATE first\r\n")
            elif verb == "MODE":
                self.send("200 reading\r\n")
            elif verb == "GROUP" and len(words) == 2:
                reply = self.group_reply(words[1])
                if reply.startswith("211"):
                    group = words[1]
                self.send(reply)
            elif verb == "OVER" and len(words) == 2 and group:
                self.send(self.over_reply(group, words[1]))
            elif verb == "ARTICLE" and len(words) == 2 and group:
                reply = self.article_reply(group, int(words[1]))
                if hostile and MODE == "slow-status":
                    self.send(reply, slow=True)
                elif hostile and MODE == "slow-text":
                    status, _, text = reply.partition("\r\n")
                    self.send(status + "\r\n")
                    self.wfile.flush()
                    self.send(text, slow=True)
                else:
                    self.send(reply)
            elif verb == "QUIT":
                self.send("205 bye\r\n")
                return
            else:
                self.send("500 what?\r\n")
            self.wfile.flush()


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


server = Server(("127.0.0.1", 0), Session)
print(server.server_address[1], flush=True)
threading.Timer(120, server.shutdown).start()
try:
    server.serve_forever()
except BrokenPipeError:
    pass
