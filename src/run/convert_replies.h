#pragma once
// The "/OUT" run: the reply packet BBSID.REP (or a plain BBSID.MSG) of the
// output directory becomes news articles and mail messages in the
// directories of the posting settings, then the reply packet is removed.
// Every reply is converted in memory before any file is written.
void ConvertReplies();
