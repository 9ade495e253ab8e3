// The line of scripts/bench-fetch: tests/support's line proxy in front of a
// server on 127.0.0.1, each direction delayed by half the round trip and
// capped at the rate. Prints its port once it listens, serves until its
// standard input ends, then prints the bytes it relayed to the clients and
// to the server.
//
//   zt_bench_line_proxy SERVER_PORT ROUND_TRIP_MS MEGABITS_PER_SECOND
#include <cstdlib>
#include <iostream>
#include <string>

#include "support/line_proxy.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: zt_bench_line_proxy SERVER_PORT ROUND_TRIP_MS MEGABITS_PER_SECOND\n";
    return 2;
  }
  LineShape shape;
  shape.RoundTripMs = std::atoi(argv[2]);
  shape.MegabitsPerSecond = std::atof(argv[3]);
  LineProxy proxy;
  if (std::string failed = StartLineProxy(proxy, std::atoi(argv[1]), shape); !failed.empty()) {
    std::cerr << failed << "\n";
    return 1;
  }
  std::cout << proxy.Port << std::endl;
  for (std::string line; std::getline(std::cin, line);) {
  }
  StopLineProxy(proxy);
  std::cout << proxy.ToClient << " " << proxy.ToServer << std::endl;
  return 0;
}
