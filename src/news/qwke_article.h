#pragma once
// What a QWKE packet changes in a message: the article's Subject, From and
// To decoded into Latin-1, the ones longer than the header's 25 characters
// repeated whole on leading lines of the body (the form QWKE readers read),
// and the body shown decoded (see mime_body.h).
#include <string>

#include "base/bounded_text.h"

// How a run writes its messages, passed down to every article.
struct PacketForm {
  bool Qwke = false;
  std::string Body;  // the body lines of the article being read, reused
};

// The most characters of a leading line's value that MultiMail keeps: it
// reads no further leading lines after a longer one.
constexpr std::size_t LeadingValueWidth = 71;

// ArticleFields' Subject, From (each with its folded lines) and To decoded.
void DecodeArticleFields();
// "Subject: ", "From: " and "To: " lines, each ended by "\n", for the
// values that the header cuts: the subject itself, the sender's and the
// recipient's names as the header shows them. Each is cut at
// LeadingValueWidth.
std::string LeadingLines();
// The byte that ends a QWK line is "a" with a tilde in Latin-1: in decoded
// text it becomes a plain "a", which ends no line.
void KeepLineEnds(std::string& text);
