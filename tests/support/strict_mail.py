#!/usr/bin/env python3
"""strict_mail.py FILE...

Reads each file as an Internet message (RFC 5322, as mail and news are)
with the strict policy of Python's email package, which raises on every
defect it finds, and checks what the package does not: lines end with LF
alone and are at most 998 bytes, the header is ASCII or UTF-8, an 8-bit
body is declared (MIME-Version, Content-Type with its charset) and decodes
in that charset, Date is a valid date, the address fields
hold addresses with an "@", Message-ID and the ids of References and
In-Reply-To are <...@...>. Prints for each file "== FILE", its header fields
decoded ("Name: value", one a line), an empty line and the body decoded to
text. Exits 1 with the reason on standard error at the first fault.
"""
import email
import email.policy
import email.utils
import re
import sys

ID = re.compile(r"<[^<>@\s]+@[^<>@\s]+>")


def fail(path, reason):
    sys.stderr.write(f"{path}: {reason}\n")
    sys.exit(1)


def check(path):
    data = open(path, "rb").read()
    if b"\r" in data:
        fail(path, "a CR in the file")
    for number, line in enumerate(data.split(b"\n"), 1):
        if len(line) > 998:
            fail(path, f"line {number} is {len(line)} bytes long")
    head = data.split(b"\n\n", 1)[0]
    try:
        head.decode("utf-8")
    except UnicodeDecodeError as e:
        fail(path, f"the header is not UTF-8: {e}")
    try:
        msg = email.message_from_bytes(data, policy=email.policy.strict)
        headers = [(name, str(value)) for name, value in msg.items()]
        body = msg.get_content()
    except Exception as e:  # the strict policy raises on any defect
        fail(path, f"not a sound message: {type(e).__name__}: {e}")
    raw_body = data.split(b"\n\n", 1)[1] if b"\n\n" in data else b""
    if any(b >= 0x80 for b in raw_body):
        charset = msg.get_content_charset()
        if msg.get("MIME-Version") is None or charset is None:
            fail(path, "an 8-bit body without MIME-Version and a charset")
        try:
            msg.get_payload(decode=True).decode(charset)
        except (LookupError, UnicodeDecodeError) as e:
            fail(path, f"the body is not {charset}: {e}")
    for name, value in headers:
        lower = name.lower()
        if lower == "date":
            try:
                email.utils.parsedate_to_datetime(value)
            except (TypeError, ValueError) as e:
                fail(path, f"Date: {value!r}: {e}")
        elif lower in ("from", "to", "cc", "reply-to"):
            for _, address in email.utils.getaddresses([value]):
                if "@" not in address:
                    fail(path, f"{name}: {value!r} holds no address")
        elif lower == "message-id" and not ID.fullmatch(value.strip()):
            fail(path, f"Message-ID: {value!r}")
        elif lower in ("references", "in-reply-to"):
            if not all(ID.fullmatch(part) for part in value.split()):
                fail(path, f"{name}: {value!r}")
    print(f"== {path}")
    for name, value in headers:
        print(f"{name}: {value}")
    print()
    sys.stdout.write(body)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.stderr.write(__doc__)
        sys.exit(2)
    for path in sys.argv[1:]:
        check(path)
