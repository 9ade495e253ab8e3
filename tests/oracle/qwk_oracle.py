#!/usr/bin/env python3
"""An independent model of what zt writes for "/IN /INDEX".

Given the configuration file (its twelve lines: the system's name, city,
telephone, packet id, the user and the spool directory are taken from it),
the conference list file and the spool directory, it writes into --out the
MESSAGES.DAT, CONTROL.DAT and NDX files that zt must produce.  Standard
library only; every text is handled as bytes.

With --work, the run starts from the work directory as it is: the work
files an unfinished run left (MESSAGES.DAT, CONTROL.DAT, PERSONAL.NDX and
every NNN.NDX, names matched as DOS matches them) are removed first, and
every other file stays.  With --now, the clock is fixed; otherwise
line 6 of CONTROL.DAT (the time of the run) and the free text of the packet
header block are the only bytes a comparison has to leave out.
"""

import argparse
import datetime
import os
import re
import stat
import sys

BLANK = 32
TAB = 9
TERMINATOR = 0xE3
BLOCK = 128
MAX_BLOCKS = 999999  # what the six digits of the block count can hold

MONTH_NAMES = [b"JAN", b"FEB", b"MAR", b"APR", b"MAY", b"JUN",
               b"JUL", b"AUG", b"SEP", b"OCT", b"NOV", b"DEC"]
MONTH_STRING = b"".join(MONTH_NAMES)


# ---------------------------------------------------------------- text helpers

def trim(text):
    return text.strip(b" \t")


def upper(text):
    return text.upper()  # bytes.upper() maps a-z only


def digits_value(text):
    digits = bytes(c for c in text[:128] if 48 <= c <= 57)
    if not digits:
        return 0
    value = int(digits)
    return 0 if value > 2147483647 else value


def number_text_u16(n):
    return str(n & 0xFFFF).encode()[:8]


def number_text_s16(n):
    n &= 0xFFFF
    if n >= 0x8000:
        n -= 0x10000
    return str(n).encode()[:8]


# ------------------------------------------------------------ text-file lines

def text_file_lines(data, width):
    """Lines of the program's own text files: CR, CR LF or LF end a line,
    byte 26 ends the file; each line keeps its first width characters."""
    end = data.find(b"\x1a")
    if end >= 0:
        data = data[:end]
    lines = []
    pos = 0
    n = len(data)
    while pos < n:
        m = re.compile(rb"\r\n|\r|\n").search(data, pos)
        if m is None:
            lines.append(data[pos:][:width])
            break
        lines.append(data[pos:m.start()][:width])
        pos = m.end()
    return lines


CONFIG_WIDTHS = [255, 255, 25, 8, 255, 255, 255, 255, 79, 79, 79, 79]


def read_config(path):
    with open(path, "rb") as f:
        raw = f.read()
    end = raw.find(b"\x1a")
    if end >= 0:
        raw = raw[:end]
    lines = text_file_lines(raw, 100000)
    values = []
    for i, width in enumerate(CONFIG_WIDTHS):
        values.append(lines[i][:width] if i < len(lines) else b"")
    keys = ["BbsName", "BbsCity", "BbsPhone", "BbsId", "UserName", "SpoolDir",
            "WorkDir", "OutputDir", "Reserved1", "Reserved2", "ArchiverPath", "Reserved3"]
    return dict(zip(keys, values))


# ---------------------------------------------------------- conference table

class ConferenceTable:
    MAX_ENTRIES = 501

    def __init__(self):
        self.names = [b"electronic.mail"]

    @property
    def highest(self):
        return len(self.names) - 1

    def find_or_add(self, name):
        key = name[:60]
        for number, entry in enumerate(self.names):
            if entry == key:
                return number
        if len(self.names) >= self.MAX_ENTRIES:
            return 0  # a full table files the newsgroup under conference 0
        self.names.append(key)
        return len(self.names) - 1

    def is_listed(self, name):
        key = name[:60]
        return any(entry == key for entry in self.names[1:])

    def read_list(self, path):
        with open(path, "rb") as f:
            data = f.read()
        for line in text_file_lines(data, 255):
            name = trim(line)
            if name:
                self.find_or_add(name)


# --------------------------------------------------------- names and dates

def display_name(address):
    s = trim(address)
    i = s.find(b" (")
    if i >= 0:
        return s[i + 2:len(s) - 1]
    j = s.find(b" <")
    if j >= 0:
        return s[:j]
    return s


def sender_name(address):
    """The display name of a From: value; where the comment form leaves no
    name ("a@b ()", "a@b (", "a@b (x"), the address before " (", trimmed."""
    name = display_name(address)
    s = trim(address)
    if not name and b" (" in s:
        return trim(s[:s.find(b" (")])
    return name


class Tokens:
    def __init__(self, source):
        self.source = source[:255]

    def next(self):
        s = self.source.lstrip(b" ")
        m = TOKEN_END.search(s)
        if m is None:
            self.source = b""
            return s[:255]
        self.source = s[m.start() + 1:]
        return s[:m.start()]


MONTH_WORDS = [b"JANUARY", b"FEBRUARY", b"MARCH", b"APRIL", b"MAY", b"JUNE", b"JULY",
               b"AUGUST", b"SEPTEMBER", b"OCTOBER", b"NOVEMBER", b"DECEMBER"]
SHOWN_DATE = re.compile(rb"(\d\d)-(\d\d)-\d\d")
SHOWN_TIME = re.compile(rb"(\d\d):(\d\d)")


def shows_valid_date(date_text, time_text):
    """Whether the 8 date and 5 time characters of the header make a date:
    MM 01-12, DD 01-31, YY two digits; HH 00-23, MM 00-59."""
    d = SHOWN_DATE.fullmatch(date_text[:8])
    t = SHOWN_TIME.fullmatch(time_text[:5])
    return bool(d and t and 1 <= int(d.group(1)) <= 12 and 1 <= int(d.group(2)) <= 31
                and int(t.group(1)) <= 23 and int(t.group(2)) <= 59)


def month_of(word):
    for number, (short, whole) in enumerate(zip(MONTH_NAMES, MONTH_WORDS), 1):
        if word in (short, whole):
            return number
    return 0


def internet_date(s):
    """The second reading of an upper-cased, trimmed Date: value, or None:
    [weekday[,]] day month year time [anything], or the asctime order
    [weekday[,]] month day time year [anything]."""
    words = [w for w in re.split(rb"[ \t]+", s) if w]

    def day_of(w):
        return int(w) if re.fullmatch(rb"\d{1,2}", w) and 1 <= int(w) <= 31 else 0

    def year_of(w):
        return w[-2:] if re.fullmatch(rb"\d\d|\d{4}", w) else None

    def time_of(w):
        m = re.fullmatch(rb"(\d{1,2}):(\d\d)(?::\d\d)?", w)
        if not m or int(m.group(1)) > 23 or int(m.group(2)) > 59:
            return None
        return b"%02d:%s" % (int(m.group(1)), m.group(2))

    starts = [0]
    if words and re.fullmatch(rb"[A-Z]+,?", words[0]):
        starts.append(1)
    for start in starts:
        w = words[start:start + 4]
        if len(w) < 4:
            continue
        for day, month, year, time in ((w[0], w[1], w[2], w[3]), (w[1], w[0], w[3], w[2])):
            d, m, y, t = day_of(day), month_of(month), year_of(year), time_of(time)
            if d and m and y is not None and t is not None:
                return b"%02d-%02d-%s" % (m, d, y), t
    return None


def convert_date(value):
    """The date text and the time text of a Date: value: the first reading,
    and where the header would show no valid date, the second reading when
    it gives one."""
    date_text, time_text = first_date_reading(value)
    if not shows_valid_date(date_text, time_text):
        second = internet_date(date_value(value))
        if second is not None:
            return second
    return date_text, time_text


def date_value(value):
    """The upper-cased, trimmed value that both readings take, a weekday's
    comma without a blank given one: "FRI,3 JUN 95" as "FRI, 3 JUN 95"."""
    s = trim(upper(value[:255]))
    if re.match(rb"[A-Z]{3},[^ \t]", s):
        s = (s[:4] + b" " + s[4:])[:255]
    return s


def first_date_reading(value):
    s = date_value(value)
    if s[4:5] == b" ":
        s = s[5:]
    if s[2:3] == b"-" and s[5:6] == b"-":
        number = digits_value(s[0:2]) & 0xFFFF
        if number >= 0x8000:
            number -= 0x10000
        month_name = MONTH_NAMES[number - 1] if 1 <= number <= 12 else b""
        day = s[3:5]
        year = s[6:8]
        time = s[9:14]
    else:
        tokens = Tokens(s)
        day = trim(tokens.next())[:10]
        month_name = trim(tokens.next())[:10]
        year = trim(tokens.next())
        if len(year) == 4:
            year = year[2:]
        year = year[:10]
        time = trim(tokens.next())[:30]
    time = trim(time)
    if time[1:2] == b":":
        time = (b"0" + time)[:30]
    if day[0:1] == b" ":
        day = b"0" + day[1:]
    if len(day) == 1:
        day = b"0" + day
    p = MONTH_STRING.find(month_name) + 1 if month_name else 0
    month = (p + 2) // 3 if p > 0 else 0
    month_text = number_text_s16(month)
    if len(month_text) == 1:
        month_text = b"0" + month_text
    date_text = (month_text + b"-" + day + b"-" + year)[:30]
    return date_text, time[:30]


# ------------------------------------------------------------- spool reading

SPECIAL = re.compile(rb"[\n\r\x1a]")
TOKEN_END = re.compile(rb"[ ;,]")


class SpoolReader:
    def __init__(self, data):
        self.data = data
        self.pos = 0

    def at_end(self):
        return self.pos >= len(self.data) or self.data[self.pos] == 26

    def read_line(self, capacity=255):
        data = self.data
        n = len(data)
        pos = self.pos
        out = bytearray()
        by_mark = False  # ended by byte 26 or the end of the data
        while True:
            if pos >= n:
                by_mark = True
                break
            m = SPECIAL.search(data, pos)
            stop = m.start() if m else n
            room = capacity - len(out)
            if stop - pos >= room:
                out += data[pos:pos + room]
                pos += room
                break
            out += data[pos:stop]
            pos = stop
            if m is None:
                by_mark = True
                break
            byte = data[pos]
            pos += 1
            if byte == 10:
                break
            if byte == 26:
                by_mark = True
                break
            # byte 13: skipped
        self.pos = pos
        if by_mark and not out:
            return b"\x1a"
        return bytes(out)


MAILBOX_FROM = re.compile(
    rb"From [^ ]+ +(Mon|Tue|Wed|Thu|Fri|Sat|Sun) +(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) +"
    rb"[0-9]{1,2} +[0-9]{1,2}:[0-9]{2}(:[0-9]{2})? +([A-Z]{1,5} +|[+-][0-9]{4} +)?[0-9]{4}( .*)?$", re.S)


def is_separator_line(line):
    if not line.startswith(b"From "):
        return False
    rest = line[5:]
    if b"9" in rest and (b"." in rest or b":" in rest or b"!" in rest):
        return True
    return MAILBOX_FROM.match(line) is not None


# ------------------------------------------------------------ header parsing

class ArticleFields:
    def __init__(self):
        self.From = b""
        self.Subject = b""
        self.Date = b""
        self.MessageId = b""
        self.ReplyTo = b""
        self.To = b""
        self.NewsgroupsLine = b""
        self.ReferencesLine = b""
        self.Newsgroup = b""
        self.Lines = 0
        self.HeaderEnd = False


def choose_newsgroup(fields, line, table):
    fields.NewsgroupsLine = line
    rest = line[len(b"Newsgroups:"):]
    if b"," not in rest:
        fields.Newsgroup = rest[:243]
        return
    pieces = rest.split(b",")
    chosen = pieces[0]
    for piece in pieces:
        piece = trim(piece)
        if piece and table.is_listed(piece):
            chosen = piece
            break
    fields.Newsgroup = chosen


def classify_header_line(fields, line, table):
    def rest(keyword, width):
        return line[len(keyword):][:width]

    if line.startswith(b"From:"):
        fields.From = rest(b"From:", 249)
    elif line.startswith(b"Subject:"):
        fields.Subject = rest(b"Subject:", 246)
    elif line.startswith(b"Newsgroups:"):
        choose_newsgroup(fields, line, table)
    elif line.startswith(b"References:"):
        fields.ReferencesLine = line
    elif line.startswith(b"Message-ID:"):
        fields.MessageId = rest(b"Message-ID:", 243)
    elif line.startswith(b"Date:"):
        fields.Date = rest(b"Date:", 249)
    elif line.startswith(b"Reply-To:"):
        fields.ReplyTo = rest(b"Reply-To:", 245)
    elif line.startswith(b"To:"):
        fields.To = rest(b"To:", 251)
    elif line.startswith(b"Lines:"):
        fields.Lines = digits_value(rest(b"Lines:", 248))
    elif line == b"" and fields.From and fields.Date:
        fields.HeaderEnd = True
    for name in ("From", "Subject", "Newsgroup", "MessageId", "Date", "ReplyTo", "To"):
        setattr(fields, name, trim(getattr(fields, name)))


# ------------------------------------------------------------- message file

def place(header, offset, width, text):
    text = text[:width]
    header[offset:offset + len(text)] = text


class MessageWriter:
    def __init__(self, table):
        self.table = table
        self.out = bytearray()
        self.counter = 0
        self.notes = []  # what the conversion did that is worth telling
        # header values, kept from message to message
        self.from_name = b""
        self.to_name = b""
        self.subject = b""
        self.date = b""
        self.time = b""
        self.conference = 0
        self.block_count = 0
        self.number_text = b""
        self.header_position = 0
        self.body_bytes = 0

    def open_new(self):
        first = b"Produced by Qmail Compatible ZT v1.01".ljust(64)
        second = b"".ljust(60)
        self.out += first + b"\r\n" + second + b"\r\n"
        self.counter = 0

    def header_record(self):
        h = bytearray(b" " * BLOCK)
        h[0] = ord("-")
        place(h, 1, 7, self.number_text)
        place(h, 8, 8, self.date)
        place(h, 16, 5, self.time)
        place(h, 21, 25, self.to_name)
        place(h, 46, 25, self.from_name)
        place(h, 71, 25, self.subject)
        place(h, 116, 6, str(self.block_count).encode())
        h[122] = 0xE1
        h[123] = self.conference & 0xFF
        h[124] = (self.conference >> 8) & 0xFF
        h[125] = self.counter & 0xFF
        h[126] = (self.counter >> 8) & 0xFF
        h[127] = 0
        return h

    def write_body_line(self, line):
        self.out += line
        self.out.append(TERMINATOR)
        self.body_bytes += len(line) + 1

    def begin_message(self, fields):
        self.header_position = len(self.out)
        self.out += self.header_record()  # provisional
        copies = [
            (fields.Date, b"Date: " + fields.Date),
            (fields.NewsgroupsLine, fields.NewsgroupsLine),
            (fields.From, b"From: " + fields.From),
            (fields.To, b"To: " + fields.To),
            (fields.Subject, b"Subject: " + fields.Subject),
            (fields.ReplyTo, b"Reply-To: " + fields.ReplyTo),
            (fields.MessageId, b"Message-ID: " + fields.MessageId),
            (fields.ReferencesLine, fields.ReferencesLine),
        ]
        for value, line in copies:
            if value:
                self.write_body_line(line[:255])
        self.write_body_line(b"")
        self.from_name = sender_name(fields.From)[:25]
        self.to_name = b"ALL" if not fields.To else display_name(fields.To)[:25]
        self.subject = fields.Subject[:25]
        if not fields.Newsgroup:
            self.conference = 0
        else:
            self.conference = self.table.find_or_add(fields.Newsgroup) & 0xFFFF
        date_text, time_text = convert_date(fields.Date)
        self.date = date_text[:8]
        self.time = time_text[:5]

    def line_fits(self, line):
        body = self.body_bytes + len(line) + 1
        return (body + BLOCK - 1) // BLOCK + 1 <= MAX_BLOCKS

    def finish_message(self):
        fill = -self.body_bytes % BLOCK
        self.body_bytes += fill
        self.out += bytes([BLANK]) * fill
        self.block_count = self.body_bytes // BLOCK + 1
        self.out[self.header_position:self.header_position + BLOCK] = self.header_record()


def convert_article(reader, writer, table):
    writer.counter = (writer.counter + 1) & 0xFFFF
    fields = ArticleFields()
    writer.number_text = number_text_u16(writer.counter)[:7]
    writer.body_bytes = 0
    while True:
        line = reader.read_line()
        classify_header_line(fields, line, table)
        if reader.at_end() or fields.HeaderEnd:
            break
    if reader.at_end():
        return
    writer.begin_message(fields)
    line = reader.read_line()
    body_lines = 0
    cut = False
    while True:
        # A message whose block count would not fit in its six digits is cut
        # at the last body line that fits; the rest of the article is still
        # read by the body rules and dropped.
        if not cut and not writer.line_fits(line):
            cut = True
            writer.notes.append("message %d cut at %d body lines" % (writer.counter, body_lines))
        body_lines += 1
        if not cut:
            writer.write_body_line(line)
        if reader.at_end():
            return
        # A mend of the DOS program: the rest of a line cut at 255 characters
        # is never a separator.
        continues = len(line) == 255
        line = reader.read_line()
        if fields.Lines > 0 and body_lines >= fields.Lines:
            return
        if not continues and is_separator_line(line):
            return


def convert_spool_file(data, writer, table):
    reader = SpoolReader(data)
    while True:
        convert_article(reader, writer, table)
        if writer.body_bytes > 0:
            writer.finish_message()
        if reader.at_end():
            break


def spool_files(spool_dir):
    """Ordinary, non-hidden files of the spool directory in byte order."""
    names = []
    directory = spool_dir if spool_dir else b"."
    try:
        entries = os.listdir(directory)
    except OSError:
        return []
    for name in entries:
        if name.startswith(b"."):
            continue
        try:
            st = os.stat(os.path.join(directory, name))
        except OSError:
            continue
        if stat.S_ISREG(st.st_mode):
            names.append(name)
    return sorted(names)


# -------------------------------------------------------------- CONTROL.DAT

def control_dat(config, table, now):
    lines = [
        config["BbsName"], config["BbsCity"], config["BbsPhone"], b"SysOp, Sysop",
        b"00000 ," + config["BbsId"],
        now.strftime("%m-%d-%Y, %H:%M:%S").encode(),
        config["UserName"], b"MENU", b"0", b"0", str(table.highest).encode(),
    ]
    for number, name in enumerate(table.names):
        lines.append(str(number).encode())
        lines.append(name)
    return b"".join(line + b"\r\n" for line in lines)


# ---------------------------------------------------------------- the index

SOUND_DIGITS = {}
for letters, digit in ((b"BFPV", b"1"), (b"CGJKQSXZ", b"2"), (b"DT", b"3"),
                       (b"L", b"4"), (b"MN", b"5"), (b"R", b"6")):
    for c in letters:
        SOUND_DIGITS[c] = digit
SEPARATORS = set(b"AEIOUHWY")


def sound_code(name):
    name = upper(name[:255])
    code = name[:1]
    last = None
    for c in name[1:]:
        if len(code) >= 5:
            break
        if c in SEPARATORS:
            last = b"0"
        elif c in SOUND_DIGITS:
            digit = SOUND_DIGITS[c]
            if digit != last:
                code += digit
                last = digit
    return code.ljust(5, b"0")


def long_to_msbin(value):
    if value == 0:
        return b"\0\0\0\0"
    m = abs(value)
    e = 152
    while m < (1 << 23):
        m <<= 1
        e -= 1
    while m >= (1 << 24):
        m >>= 1
        e += 1
    sign = 0x80 if value < 0 else 0
    return bytes([m & 0xFF, (m >> 8) & 0xFF, sign | ((m >> 16) & 0x7F), e])


def ndx_file_name(conference):
    return str(conference).rjust(3, "0") + ".NDX"


class IndexFiles:
    """The index files of the work directory while the walk runs.  A file is
    opened for appending (created empty when missing, new records after its
    last whole record), and deleted when it is closed with size 0."""

    def __init__(self, existing):
        self.files = {name: bytes(data) for name, data in existing.items()}
        self.pending = {}

    def open(self, name):
        self.files.setdefault(name, b"")
        self.pending[name] = bytearray()

    def write(self, name, record):
        self.pending[name] += record

    def close(self, name):
        new = self.pending.pop(name)
        data = self.files[name]
        if new:
            # the first flush goes to the record after the last whole one,
            # over a trailing partial record
            data = data[:len(data) // 5 * 5] + bytes(new)
        if data:
            self.files[name] = data
        else:
            del self.files[name]


def build_indexes(messages, user_name, existing):
    """(index files of the work directory afterwards, error text or None).
    existing: the NDX files that were there before.  The error is the line
    of a run that ends with exit code 1."""
    size = len(messages)
    user_code = sound_code(user_name)
    index = IndexFiles(existing)
    if size < BLOCK:
        return index.files, "packet header Read error!"
    current_conference = 0
    conference_byte = 0
    conference_name = ndx_file_name(0)
    index.open(conference_name)
    index.open("PERSONAL.NDX")
    if size < 2 * BLOCK:
        # no message: the empty indexes are closed, and so removed
        index.close(conference_name)
        index.close("PERSONAL.NDX")
        return index.files, None
    record = 1  # 0-based index of the header about to be read
    header = messages[record * BLOCK:(record + 1) * BLOCK]
    while True:
        record += 1
        conference = header[123] | (header[124] << 8)
        if conference != current_conference:
            index.close(conference_name)
            current_conference = conference
            conference_name = ndx_file_name(conference)
            conference_byte = conference if conference <= 255 else 0
            index.open(conference_name)
        block_count = digits_value(header[116:122])
        if block_count <= 0 or (record - 1 + block_count) * BLOCK > size:
            record = (size + BLOCK) // BLOCK
        else:
            entry = long_to_msbin(record) + bytes([conference_byte])
            if sound_code(upper(header[21:46])) == user_code:
                index.write("PERSONAL.NDX", entry)
            if b"cmsg cancel <" not in header[71:96]:
                index.write(conference_name, entry)
            record += block_count - 1
        # read the header at 0-based index record; go on while a whole one
        # was read and a further whole block follows it
        if (record + 2) * BLOCK > size:
            break
        header = messages[record * BLOCK:(record + 1) * BLOCK]
    index.close(conference_name)
    index.close("PERSONAL.NDX")
    return index.files, None


# --------------------------------------------------------------------- run

DOS_UPPER = str.maketrans("abcdefghijklmnopqrstuvwxyz", "ABCDEFGHIJKLMNOPQRSTUVWXYZ")


def is_run_work_file(name):
    """A file name that the run itself writes in the work directory; only
    the letters a to z match in either case."""
    name = name.translate(DOS_UPPER)
    if name in ("MESSAGES.DAT", "CONTROL.DAT", "PERSONAL.NDX"):
        return True
    return re.fullmatch(r"[0-9]{3,}\.NDX", name) is not None


def run(config, list_path, now, work):
    """work: the files of the work directory before the run (name: bytes)."""
    table = ConferenceTable()
    if list_path and os.path.isfile(list_path):
        table.read_list(list_path)
    writer = MessageWriter(table)
    work = {name: data for name, data in work.items() if not is_run_work_file(name)}
    writer.open_new()
    spool_dir = config["SpoolDir"]
    for name in spool_files(spool_dir):
        with open(spool_dir + name, "rb") as f:
            data = f.read()
        convert_spool_file(data, writer, table)
    messages = bytes(writer.out)
    control = control_dat(config, table, now)
    existing = {name: data for name, data in work.items() if name.endswith(".NDX")}
    indexes, error = build_indexes(messages, config["UserName"], existing)
    return messages, control, indexes, error, writer.notes


def lines_of(data):
    reader = SpoolReader(data)
    lines = []
    while True:
        lines.append(reader.read_line())
        if reader.at_end():
            return lines


def self_check():
    """The documented examples of the conversions; a list of failures."""
    failures = []

    def expect(what, got, want):
        if got != want:
            failures.append("%s: got %r, want %r" % (what, got, want))

    for name, code in ((b"TANNER", b"T5600"), (b"Jackson", b"J2500"), (b"LLOYD", b"L4300"),
                       (b"Pfister", b"P1236"), (b"Ashcroft", b"A2261"), (b"O'Neil", b"O5400"),
                       (b"Lee", b"L0000"), (b"ab", b"A1000"), (b"7-Eleven", b"74150"), (b"", b"00000"),
                       (b" Smith", b" 2530"), (b"JON SMITH", b"J5253"), (b"John Smith", b"J5253"),
                       (b"ALL" + b" " * 22, b"A4000")):
        expect("sound_code(%r)" % name, sound_code(name), code)
    for value, hexbytes in ((1, "00000081"), (2, "00000082"), (3, "00004082"), (5, "00002083"),
                            (100, "00004887"), (1000, "00007a8a"), (65535, "00ff7f90"),
                            (65536, "00000091"), (0, "00000000")):
        expect("long_to_msbin(%d)" % value, long_to_msbin(value).hex(), hexbytes)
    for value in list(range(1, 70000, 7)) + [2 ** k + d for k in range(25) for d in (-1, 0, 1)]:
        if value <= 0 or value > 2 ** 24:
            continue
        b = long_to_msbin(value)
        back = ((b[2] | 0x80) << 16 | b[1] << 8 | b[0]) * 2.0 ** (b[3] - 152)
        if back != value:
            failures.append("long_to_msbin(%d) reads back as %r" % (value, back))
    for value, date, time in ((b"Tue, 6 Jun 1995 14:05:33 GMT", b"06-06-95", b"14:05:33"),
                              (b"6 Jun 95 9:05 EST", b"06-06-95", b"09:05"),
                              (b"06-05-95 12:34:56", b"06-05-95", b"12:34"),
                              (b"13-05-95 12:34", b"00-05-95", b"12:34"),
                              (b"6 JUNE 1995", b"00-06-95", b""),
                              (b"16 UN 1995 1:02", b"06-16-95", b"01:02"),
                              (b"6 UN 1995 1:02", b"00-1995-", b""),
                              (b"6 Jun 12345 10:00", b"06-06-12345", b"10:00"),
                              # the first reading gives no valid date: read again
                              (b"Tuesday, 20 Apr 1993 10:00:00 GMT", b"04-20-93", b"10:00"),
                              (b"Tue Apr 20 10:00:00 1993", b"04-20-93", b"10:00"),
                              (b"Apr 20 9:05 1993", b"04-20-93", b"09:05"),
                              (b"tue 6 june 1995 23:59", b"06-06-95", b"23:59"),
                              (b"6 JUNE 1995 10:00 EST", b"06-06-95", b"10:00"),
                              (b"Mon,\t5 apr 93 0:00:60", b"04-05-93", b"00:00"),
                              # a weekday's comma without a blank
                              (b"Fri,3 Jun 95 17:42", b"06-03-95", b"17:42"),
                              (b"thu,Aug 19 22:29:00 1999", b"08-19-99", b"22:29"),
                              (b"Fri,32 Jun 95 17:42", b"06-32-95", b"17:42"),
                              # and the second reading fails: the first stands
                              (b"Tue 32 Jun 1995 10:00", b"00-TUE-JUN", b"1995"),
                              (b"Tue 6 Jun 1995 24:00", b"00-TUE-JUN", b"1995"),
                              (b"Tue 6 Jun 1995 10:60", b"00-TUE-JUN", b"1995"),
                              (b"Tue 6 Jun 995 10:00", b"00-TUE-JUN", b"995"),
                              (b"Tue 6 Jun 1995", b"00-TUE-JUN", b"1995"),
                              (b"Tue 6 Juni 1995 10:00", b"00-TUE-NI", b"1995"),
                              (b"Tue 0 Jun 1995 10:00", b"00-TUE-JUN", b"1995")):
        expect("convert_date(%r)" % value, convert_date(value), (date, time))
    for date, time, valid in ((b"12-31-99", b"23:59", True), (b"01-01-00", b"00:00", True),
                              (b"06-06-12345", b"14:05:33", True), (b"00-06-95", b"10:00", False),
                              (b"13-06-95", b"10:00", False), (b"06-00-95", b"10:00", False),
                              (b"06-32-95", b"10:00", False), (b"06-06-9", b"10:00", False),
                              (b"06-06-95", b"24:00", False), (b"06-06-95", b"10:60", False),
                              (b"06-06-95", b"", False), (b"06-06-95", b"9:05", False)):
        expect("shows_valid_date(%r, %r)" % (date, time), shows_valid_date(date, time), valid)
    for address, name in ((b"jane@example.org (Jane Poster)", b"Jane Poster"),
                          (b'"Jane Poster" <jane@example.org>', b'"Jane Poster"'),
                          (b"jane@example.org", b"jane@example.org"),
                          (b"Jane (JP) Poster <jane@example.org>", b"JP) Poster <jane@example.org"),
                          (b"jane@example.org (Jane) x", b"Jane) "),
                          (b"jane@example.org ()", b"")):
        expect("display_name(%r)" % address, display_name(address), name)
    for address, name in ((b"jane@example.org ()", b"jane@example.org"),
                          (b"jane@example.org (", b"jane@example.org"),
                          (b"jane@example.org \t (x", b"jane@example.org"),
                          (b"Jane Poster", b"Jane Poster"),
                          (b"()", b"()"),
                          (b"jane@example.org (J)", b"J")):
        expect("sender_name(%r)" % address, sender_name(address), name)
    for text, value in ((b"12 lines", 12), (b"1,2", 12), (b"none", 0), (b"9" * 11, 0),
                        (b"  12  ", 12), (b"1a2", 12), (b"2147483647", 2147483647),
                        (b"2147483648", 0), (b"x" * 128 + b"5", 0)):
        expect("digits_value(%r)" % text, digits_value(text), value)
    tokens = Tokens(b"6 JUN, 1995")
    expect("tokens", [tokens.next() for _ in range(4)], [b"6", b"JUN", b"1995", b""])
    tokens = Tokens(b", 6")
    expect("tokens", [tokens.next() for _ in range(2)], [b"", b"6"])
    for data, want in ((b"a\nb", [b"a", b"b"]), (b"a\r\nb\n", [b"a", b"b"]), (b"\r\n", [b""]),
                       (b"a" * 300 + b"\n", [b"a" * 255, b"a" * 45]),
                       (b"a" * 255 + b"\nb\n", [b"a" * 255, b"", b"b"]),
                       (b"a\n\x1ab\n", [b"a"]), (b"\x1ab\n", [b"\x1a", b"b"]),
                       (b"a\x1ab\n", [b"a", b"b"]), (b"a\n\r", [b"a", b"\x1a"]), (b"", [b"\x1a"])):
        expect("lines_of(%r)" % data[:20], lines_of(data), want)
    for line, want in ((b"From x 1993 a.b", True), (b"From x 1883 a.b", False), (b"from x 9.", False),
                       (b"From 9", False), (b"From 9!", True), (b"From:9.", False),
                       (b"From a@b.c Fri Jan  1 10:00:00 2027", True), (b"From a Fri Jan 1 10:00 UTC 2027", True),
                       (b"From a@b.c Fri Jan  1 10:00:00 20270", False), (b"From Fri Jan 1 10:00 2027", False)):
        expect("is_separator_line(%r)" % line, is_separator_line(line), want)
    return failures


def dump(path):
    """Prints the messages of a MESSAGES.DAT, one header and its body lines."""
    with open(path, "rb") as f:
        data = f.read()
    position = BLOCK
    while position + BLOCK <= len(data):
        h = data[position:position + BLOCK]
        blocks = digits_value(h[116:122])
        print("@%d %r conf=%d logical=%d" % (position, bytes(h[:122]), h[123] | h[124] << 8, h[125] | h[126] << 8))
        body = data[position + BLOCK:position + max(blocks, 1) * BLOCK]
        for line in body.rstrip(b" ").split(bytes([TERMINATOR]))[:-1]:
            print("    %r" % line)
        if blocks < 1:
            break
        position += blocks * BLOCK


def main(argv=None):
    if argv is None:
        argv = sys.argv[1:]
    if len(argv) == 2 and argv[0] == "--dump":
        dump(argv[1])
        return 0
    if argv == ["--self-check"]:
        failures = self_check()
        for failure in failures:
            print(failure, file=sys.stderr)
        return 1 if failures else 0
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--config", required=True, help="the twelve-line configuration file")
    parser.add_argument("--list", default="", help="the conference list file (may be absent)")
    parser.add_argument("--spool", default=None, help="spool directory in place of the configuration's")
    parser.add_argument("--out", required=True, help="directory for the expected files")
    parser.add_argument("--work", default=None, help="the work directory as it is before the run (may be absent)")
    parser.add_argument("--now", default=None, help="the clock for CONTROL.DAT, YYYY-MM-DD HH:MM:SS")
    args = parser.parse_args(argv)
    now = datetime.datetime.strptime(args.now, "%Y-%m-%d %H:%M:%S") if args.now else datetime.datetime.now()
    config = read_config(args.config)
    if args.spool is not None:
        config["SpoolDir"] = os.fsencode(args.spool)
    work = {}
    if args.work:
        for name in sorted(os.listdir(args.work)):
            path = os.path.join(args.work, name)
            if os.path.isfile(path):
                with open(path, "rb") as f:
                    work[name] = f.read()
    messages, control, indexes, error, notes = run(config, args.list, now, work)
    os.makedirs(args.out, exist_ok=True)
    with open(os.path.join(args.out, "MESSAGES.DAT"), "wb") as f:
        f.write(messages)
    with open(os.path.join(args.out, "CONTROL.DAT"), "wb") as f:
        f.write(control)
    for name, data in indexes.items():
        with open(os.path.join(args.out, name), "wb") as f:
            f.write(data)
    for note in notes:
        print(note, file=sys.stderr)
    if error:
        print("index: " + error, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
