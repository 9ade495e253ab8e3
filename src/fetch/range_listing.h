#pragma once
// What stands in a range of article numbers, asked before the articles are
// fetched so that one the history holds (a cross-post stored from another
// group) is not fetched again. Only the Message-IDs are needed: HDR
// Message-ID first where CAPABILITIES lists HDR (some 40 bytes an article,
// where an overview line is some 250: on a slow line a tenth of the
// articles' own bytes). Else OVER (RFC 3977), XOVER (RFC 2980, as sn and
// older servers have it), HDR all the same, XHDR, or, on a server with none
// of these, STAT of each number (pipelined). A verb once refused is not
// asked again in the run.
#include <string>

#include "nntp/nntp_connection.h"

enum class ListingVerb { HdrFirst, Over, Xover, Hdr, Xhdr, Stat, None };

// Lists [from, to] in the shape of an overview: one line a number, its
// Message-ID in the fifth tab-separated field (HDR and the others give
// only that one). Returns 224 (listed, possibly no line), 423 (no article
// in the range) or 0 (the server lists nothing: every number must be
// asked for). Throws GroupFault (group_fault.h) on an answer that is none
// of these; the lines' numbers are checked by the caller (CheckOverBlock).
int ListRange(NntpConnection& c, ListingVerb& verb, long from, long to, std::string& block);

// The same in two halves, for a listing pipelined behind other commands,
// by the verbs that list a range in one command (all but Stat and None).
// HdrFirst is sent as HDR once SettleListingVerb kept it (CAPABILITIES
// lists HDR). The answer: 224 (listed), 423, or the code of a refusal
// (500-503: the verb after it is NextListingVerb); GroupFault otherwise.
bool ListsByOneCommand(ListingVerb verb);
void SettleListingVerb(const NntpConnection& c, ListingVerb& verb);
ListingVerb NextListingVerb(ListingVerb verb);
void SendRangeListing(NntpConnection& c, ListingVerb verb, long from, long to);
int ReadRangeListing(NntpConnection& c, ListingVerb verb, std::string& block);
