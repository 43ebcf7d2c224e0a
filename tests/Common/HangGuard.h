#pragma once

// How long a test waits for what the machine has to do (another process, a worker thread, the
// instrument, the X server) before it calls the program hung. Only a hang guard: a loaded
// machine is slow, not wrong, so it is generous.
constexpr int kHangGuardMs = 60000;
