#pragma once
// How a reply joins the thread of its original: its subject, the stability
// test of a conference number, and the References and In-Reply-To values.
#include <string>
#include <string_view>

// The subject without leading "Re: " prefixes (letter case ignored).
std::string_view WithoutRe(std::string_view subject);
// A reply's subject for an original's whole subject: "Re: " and the
// original's subject when the reply's subject is the start of the original's,
// of "Re: " and the original's, or of the original's without its "Re: "
// (one "Re: ", never two); else unchanged.
std::string ReplySubject(std::string_view reply_subject, std::string_view original_subject);
// True when the reply's subject ("Re: " aside) is the start of the original's
// ("Re: " aside), and not empty: the original is the one the reply answers.
bool SubjectsMatch(std::string_view reply_subject, std::string_view original_subject);
// The message ids of a References value followed by message_id, oldest ids
// dropped so that "References: " and the ids stay under 998 characters;
// a cut or malformed id is left out. "" when there is none.
std::string ReferencesValue(std::string_view references, std::string_view message_id);
// True for "<...@...>" without blanks.
bool LooksLikeMessageId(std::string_view id);
