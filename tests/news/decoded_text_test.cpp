// The text a QWKE packet shows: encoded words, the transfer encodings,
// charsets made Latin-1 with readable stand-ins, and MIME bodies.
#include <gtest/gtest.h>

#include <string>

#include "news/charset_text.h"
#include "news/encoded_words.h"
#include "news/mime_body.h"
#include "news/transfer_decoding.h"

namespace {
std::string Latin1(std::string_view charset, std::string_view text) {
  std::string out;
  AppendAsLatin1(charset, text, out);
  return out;
}
}  // namespace

TEST(EncodedWords, DecodeBothFormsInTheUsualCharsets) {
  struct Case {
    const char* raw;
    const char* utf8;
  };
  const Case cases[] = {
      {"plain ASCII stays", "plain ASCII stays"},
      {"=?UTF-8?Q?J=C3=BCrgen_M=C3=BCller?= <jm@example.org>", "J\xC3\xBCrgen M\xC3\xBCller <jm@example.org>"},
      {"=?utf-8?b?SsO8cmdlbg==?=", "J\xC3\xBCrgen"},
      {"=?ISO-8859-1?Q?Fran=E7ois?=", "Fran\xC3\xA7ois"},
      {"=?iso-8859-15?q?=A4?=", "\xE2\x82\xAC"},  // the euro sign of Latin-9
      {"=?windows-1252?Q?=93quoted=94?=", "\xE2\x80\x9Cquoted\xE2\x80\x9D"},
      {"=?US-ASCII?Q?plain?=", "plain"},
      // Blanks between two encoded words go; around plain text they stay.
      {"=?UTF-8?Q?a?= =?UTF-8?Q?b?=  c =?UTF-8?Q?d?=", "ab  c d"},
      {"=?UTF-8?Q?Betr?=\t=?UTF-8?Q?eff?=", "Betreff"},
      // A language tag (RFC 2231) is no part of the charset.
      {"=?UTF-8*de?Q?K=C3=B6ln?=", "K\xC3\xB6ln"},
      // What does not decode stays as written.
      {"=?x-unknown-set?Q?=E9?=", "=?x-unknown-set?Q?=E9?="},
      {"=?UTF-8?X?abc?=", "=?UTF-8?X?abc?="},
      {"=?UTF-8?Q?no end", "=?UTF-8?Q?no end"},
      {"=?UTF-8?Q?=FF?=", "=?UTF-8?Q?=FF?="},  // no UTF-8 inside
      // Raw bytes: UTF-8 when they read so, else Latin-1.
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"caf\xE9", "caf\xC3\xA9"},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeEncodedWords(c.raw), c.utf8) << c.raw;
}

TEST(TransferDecoding, UndoesBase64AndQuotedPrintable) {
  EXPECT_EQ(DecodeBase64("SGVsbG8s\nIHdvcmxkIQ==\n"), "Hello, world!");
  EXPECT_EQ(DecodeBase64("SGk"), "Hi");             // padding left off
  EXPECT_EQ(DecodeBase64("S*G-V!s\r\nbG8="), "Hello");  // stray characters passed over
  EXPECT_EQ(DecodeBase64(""), "");
  EXPECT_EQ(DecodeQuotedPrintable("caf=C3=A9 =3D ok\n"), "caf\xC3\xA9 = ok\n");
  EXPECT_EQ(DecodeQuotedPrintable("joined =\nline\n"), "joined line\n");
  EXPECT_EQ(DecodeQuotedPrintable("soft with blanks=  \nnext"), "soft with blanksnext");
  EXPECT_EQ(DecodeQuotedPrintable("bad =G1 and =4"), "bad =G1 and =4");
  EXPECT_EQ(DecodeQuotedPrintable("a_b=5F", true), "a b_");
  EXPECT_EQ(DecodeQuotedPrintable("a_b", false), "a_b");
}

TEST(CharsetText, Latin1WithReadableStandIns) {
  struct Case {
    const char* charset;
    const char* text;
    const char* latin1;
  };
  const Case cases[] = {
      {"UTF-8", "Gr\xC3\xBC\xC3\x9F" "e", "Gr\xFC\xDF" "e"},
      {"UTF-8", "a\xE2\x80\x94" "b \xE2\x80\x93 c", "a--b - c"},
      {"UTF-8", "5 \xE2\x82\xAC", "5 EUR"},
      {"UTF-8", "\xE2\x80\x9Cq\xE2\x80\x9D \xE2\x80\x98s\xE2\x80\x99", "\"q\" 's'"},
      {"UTF-8", "wait\xE2\x80\xA6", "wait..."},
      {"UTF-8", "\xC5\x81\xC3\xB3" "d\xC5\xBA", "L\xF3" "dz"},  // Latin Extended-A by its base letters
      {"UTF-8", "snow \xE2\x98\x83", "snow [U+2603]"},
      {"UTF-8", "\xF0\x9F\x98\x80", "[U+01F600]"},
      {"ISO-8859-1", "caf\xE9", "caf\xE9"},
      {"iso-8859-1", "\x93" "cp1252 in Latin-1\x94", "\"cp1252 in Latin-1\""},
      {"ISO-8859-15", "\xA4 \xBD", "EUR oe"},
      {"windows-1252", "\x80 \x85 \x96", "EUR ... -"},
      {"us-ascii", "plain", "plain"},
      // Mislabelled or unlabelled 8-bit text: UTF-8 when it reads so.
      {"us-ascii", "\xC3\xA9t\xC3\xA9", "\xE9t\xE9"},
      {"", "\xC3\xA9t\xC3\xA9", "\xE9t\xE9"},
      {"", "\xE9t\xE9", "\xE9t\xE9"},
      // Unknown charsets, and text that does not read in its own, stay.
      {"x-martian", "\xE9\xFF", "\xE9\xFF"},
      {"UTF-8", "bad \xC3 utf", "bad \xC3 utf"},
      {"UTF-8//TRANSLIT", "\xC3\xA9", "\xC3\xA9"},
  };
  for (const Case& c : cases) EXPECT_EQ(Latin1(c.charset, c.text), c.latin1) << c.charset << ": " << c.text;
  // A malformed sequence in UTF-8 text is kept byte for byte, the rest converted.
  EXPECT_EQ(Latin1FromUtf8("\xC3\xA9\xC0\xAF"), "\xE9\xC0\xAF");
  EXPECT_TRUE(IsUtf8Beyond7Bit("\xE2\x82\xAC"));
  EXPECT_FALSE(IsUtf8Beyond7Bit("ascii"));
  EXPECT_FALSE(IsUtf8Beyond7Bit("\xED\xA0\x80"));  // a surrogate
  EXPECT_FALSE(IsUtf8Beyond7Bit("\xE0\x80\xAF"));  // not the shortest form
}

TEST(MimeBody, ParsesContentTypeParameters) {
  ContentType t = ParseContentType("Multipart/Mixed; BOUNDARY=\"a b;c\"; charset=utf-8 ; name=x.png");
  EXPECT_EQ(t.Type, "multipart/mixed");
  EXPECT_EQ(t.Boundary, "a b;c");
  EXPECT_EQ(t.Charset, "utf-8");
  EXPECT_EQ(t.Name, "x.png");
  EXPECT_EQ(ParseContentType("").Type, "");
  EXPECT_EQ(ParseContentType("text/plain; junk; charset=\"iso-8859-1\"").Charset, "iso-8859-1");
}

TEST(MimeBody, ShowsTheFirstTextPartAndNamesTheOthers) {
  struct Case {
    const char* what;
    const char* type;
    const char* encoding;
    const char* body;
    const char* shown;
  };
  const Case cases[] = {
      {"no MIME", "", "", "plain text\n", "plain text\n"},
      {"quoted-printable UTF-8", "text/plain; charset=UTF-8", "quoted-printable",
       "Gr=C3=BC=C3=9Fe =E2=80=94 5 =E2=82=AC\n", "Gr\xFC\xDF" "e -- 5 EUR\n"},
      {"base64 Windows-1252", "text/plain; charset=windows-1252", "Base64", "k2JpZW6UIIU=\n",
       "\"bien\" ...\n"},
      {"CR LF line ends of decoded text", "text/plain", "base64", "YQ0KYg0K\n", "a\nb\n"},
      {"carriage returns before line ends, and at the end", "", "", "a\r\r\nb\r", "a\nb\n"},
      {"one part not text", "application/pdf; name=\"doc.pdf\"", "base64", "AAAA\n",
       "[Attachment: application/pdf \"doc.pdf\", 3 bytes]\n"},
      {"multipart with an attachment",
       "multipart/mixed; boundary=\"XY\"", "",
       "preamble\n--XY\nContent-Type: text/plain; charset=utf-8\n\nHallo sch\xC3\xB6n\n--XY\n"
       "Content-Type: image/png\nContent-Transfer-Encoding: base64\nContent-Disposition: attachment;\n"
       " filename=\"=?UTF-8?Q?B=C3=BCd.png?=\"\n\nAAAAAA==\n--XY--\nepilogue\n",
       "Hallo sch\xF6n\n\n[Attachment: image/png \"B\xFC" "d.png\", 4 bytes]\n"},
      {"nested alternative: the plain part shown, the HTML named",
       "multipart/mixed; boundary=out", "",
       "--out\nContent-Type: multipart/alternative; boundary=in\n\n--in\nContent-Type: text/plain\n\nplain\n"
       "--in\nContent-Type: text/html\n\n<p>html</p>\n--in--\n--out\nContent-Type: text/x-patch; name=a.diff\n\n"
       "+x\n--out--\n",
       "plain\n\n[Attachment: text/html, 11 bytes]\n[Attachment: text/x-patch \"a.diff\", 2 bytes]\n"},
      {"a second text part is named, not shown", "multipart/mixed; boundary=b", "",
       "--b\n\nfirst\n--b\nContent-Type: text/plain; name=second.txt\n\nsecond\n--b--\n",
       "first\n\n[Attachment: text/plain \"second.txt\", 6 bytes]\n"},
      {"a boundary never closed", "multipart/mixed; boundary=b", "", "--b\n\nonly part\n", "only part\n"},
      {"multipart without a boundary", "multipart/mixed", "", "as text\n", "as text\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(DisplayBody(c.type, c.encoding, c.body), c.shown) << c.what;
}
