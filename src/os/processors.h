#pragma once
// How many processors this process may run on: those of its affinity mask
// (taskset, a container's cpuset), not all that the machine has.
int UsableProcessors();
