#pragma once

#include <signal.h>

namespace kvui {

// The signals that end a program without asking (a session manager's logout, Ctrl+C, a closed terminal).
inline constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};

}  // namespace kvui
