#pragma once
// What a posting run did, for its exit code and the round's summary.
struct PostTally {
  int Posted = 0;  // articles now on the server (sent, or found there already)
  int Mailed = 0;  // mail handed to the mailer
  int Failed = 0;  // files kept or set aside, and every other failure
};
