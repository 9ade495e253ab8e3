#!/usr/bin/env python3
"""Writes the expected MESSAGES.DAT of the spool fixtures in ../spool.

Every value below was worked out by hand from the fixture text: the header
fields as they must stand, the body lines as the reader must cut them. Only
the assembly (padding, terminators, fill, little-endian words) is done here.
The packet header block's words after "v1.01" are free; the test compares
only its fixed parts.
"""

HEADER_BLOCK = (b"Produced by Qmail Compatible ZT v1.01".ljust(64) + b"\r\n" +
                b"".ljust(60) + b"\r\n")


def message(number, date, time, to, sender, subject, conference, lines, blocks):
    body = b"".join(line + b"\xe3" for line in lines)
    fill = (128 - len(body) % 128) % 128
    body += b" " * fill
    assert len(body) // 128 + 1 == blocks, (number, len(body))
    head = bytearray(b" " * 128)
    head[0:1] = b"-"
    head[1:1 + len(number)] = number
    head[8:16] = date
    head[16:21] = time
    head[21:21 + len(to)] = to
    head[46:46 + len(sender)] = sender
    head[71:71 + len(subject)] = subject
    digits = str(blocks).encode()
    head[116:116 + len(digits)] = digits
    head[122] = 0xE1
    head[123:125] = conference.to_bytes(2, "little")
    head[125:127] = int(number).to_bytes(2, "little")
    head[127] = 0
    return bytes(head) + body


basic = HEADER_BLOCK + message(
    b"1", b"06-06-95", b"14:05", b"ALL", b"Alice Smith", b"Hello world", 1,
    [b"Date: Tue, 6 Jun 1995 14:05:33 GMT", b"Newsgroups: comp.misc,alt.test",
     b"From: alice@example.org (Alice Smith)", b"Subject: Hello world",
     b"Message-ID: <1@example.org>", b"", b"First body line.", b"Second line."],
    3) + message(
    b"2", b"06-07-95", b"09:05", b"Alice Smith", b'"Bob Jones"', b"Re: Hello world, and a su", 2,
    [b"Date: 7 Jun 95 9:05 EST", b"Newsgroups: alt.test", b'From: "Bob Jones" <bob@example.net>',
     b"To: alice@example.org (Alice Smith)", b"Subject: Re: Hello world, and a subject longer than 25",
     b"Reply-To: bob@example.net", b"References: <1@example.org>", b"", b"Reply body.",
     b">From the quoted text.", b""],
    4)

edge = HEADER_BLOCK + message(
    b"2", b"06-05-95", b"12:34", b"ALL", b"carol@example.com", b"", 0,
    [b"Date: 06-05-95 12:34:56", b"Newsgroups: ,misc.test", b"From: carol@example.com", b"",
     b"Line with CR", b"\tTabbed \xfe bytes", b"From here on.", b"x" * 255, b"", b"y" * 255, b"y" * 45],
    7) + message(
    b"3", b"06-08-95", b"10:00", b"ALL", b"dave@example.com", b"Tabbed subject", 0,
    [b"Date: Thu, 8 Jun 1995 10:00:00 +0000", b"From: dave@example.com", b"Subject: Tabbed subject", b"",
     b"only line"],
    2)

# Senders and dates the first rules lose: a "From:" without "@" ends its
# header like any other; a comment that leaves no name gives the address; a
# date the first reading cannot show is read again, and stands when the
# second reading fails too (day 32).
kept = HEADER_BLOCK + message(
    b"1", b"04-20-93", b"19:32", b"ALL", b"Robert B. Love ", b"Bang path sender", 1,
    [b"Date: Tuesday, 20 Apr 1993 19:32:03 MST", b"Newsgroups: sci.space",
     b"From: raptor!rlove (Robert B. Love )", b"Subject: Bang path sender", b"", b"Body one."],
    3) + message(
    b"2", b"04-20-93", b"10:00", b"ALL", b"stephen@orchid.UCSC.EDU", b"Empty comment", 1,
    [b"Date: Tue Apr 20 10:00:00 1993", b"Newsgroups: sci.space", b"From: stephen@orchid.UCSC.EDU ()",
     b"Subject: Empty comment", b"", b"Body two."],
    2) + message(
    b"3", b"00-SUNDA", b"1993 ", b"ALL", b"a@b", b"Bad day", 0,
    [b"Date: Sunday, 32 Apr 1993 10:00", b"From: a@b (", b"Subject: Bad day", b"", b"Body three."],
    2) + message(
    b"4", b"06-06-95", b"09:05", b"ALL", b"Nobody Here", b"", 0,
    [b"Date: 6 June 1995 9:05 EST", b"From: Nobody Here", b"", b"Body four."],
    2)

with open("kept.MESSAGES.DAT", "wb") as f:
    f.write(kept)
with open("basic.MESSAGES.DAT", "wb") as f:
    f.write(basic)
with open("edge.MESSAGES.DAT", "wb") as f:
    f.write(edge)
