#pragma once
// The one reset of the run's process-wide values, called by every fixture
// that runs a stage of the program in the test process: what a run read,
// counted, drew, left open or was told to fail, back to a fresh process.
// The clock and the memory limit are the test's to choose, before or after.
void ResetRunState();
// Its first part alone: the files and buffers a stopped run left open.
void ReleaseWhatARunLeftOpen();
