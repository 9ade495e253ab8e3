#pragma once
// File operations by handle with retries and one uniform error report line.

// Reads RETRY_COUNT once at start-up.
void ReadRetryCount();
