#pragma once
// The programs a round runs: zt and qwkfetch from the directory of qwksync
// itself when they are there (an installation keeps them together), else
// the ones on the PATH. Each gets the configuration's path as found, so
// that it reads the same files. What a program writes on standard output
// is kept for the summary and then passed on; standard error goes straight
// through. Each runs in the round's process group (what ends the group, a
// terminal's interrupt or a kill of the session, ends it too), and a signal
// that ends the round alone is passed on to the program and waited for: no
// program outlives the round holding the spool's lock. The lock is held
// open in each program, and qwkfetch is told to run under it.
#include <string>
#include <vector>


struct StepRun {
  bool Ok = false;
  std::string Output;  // its standard output
  std::string Ending;  // "exit code 1" ..., when not Ok
};

// The path that runs the program: beside qwksync, else the bare name.
std::string ProgramBesideUs(const std::string& name);
// lock: the descriptor of the spool's lock; environment: "NAME=value"
// entries added to the program's environment.
StepRun RunStep(const std::string& program, const std::vector<std::string>& arguments, int lock, bool hand_lock_over,
                const std::vector<std::string>& environment = {});
// The first whole number of the line of output that begins with prefix
// (the summary line a program prints); -1 when there is none.
long NumberAfter(const std::string& output, const std::string& prefix);
// The text after "packet " on the line beginning with prefix ("" if none).
std::string PacketPathIn(const std::string& output, const std::string& prefix);
