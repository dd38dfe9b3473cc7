#pragma once

#include <memory>

namespace kvui {

// How a program ends, whichever way it goes; made right after the application, in main, and after the
// application's own event filters. The end signals held back until then (holdSignalsUntilMade, and the
// program's starter, ui/programstart.cpp) come as it is made. While it lives, SIGTERM, SIGINT and SIGHUP end
// the program without asking: no box asks or waits any more (a bill with unsaved changes stays unsaved, its
// window is neither asked to close nor saved), every running statement is stopped, on whichever thread it
// runs (the window's own too, where a save that waits for another session's lock is rolled back whole), no
// event already queued (a click, a key, a timer) runs any more, the event loops end and main returns
// kEndedBySignal. As main returns, whichever way, its end waits for the jobs 取消 left running and closes
// the program's connection before the application goes; from then on an end signal changes nothing.
class ProgramEnd {
public:
    // Called first in main, before the application is made: an end signal that comes while the program
    // starts waits for ProgramEnd, which then ends the program as it ends it for a signal that comes later.
    static void holdSignalsUntilMade();

    ProgramEnd();
    ~ProgramEnd();
    ProgramEnd(const ProgramEnd&) = delete;
    ProgramEnd& operator=(const ProgramEnd&) = delete;

    // What main returns when a signal ended the program: the end it asked for, done cleanly.
    static constexpr int kEndedBySignal = 0;

    // What a signal does, on the window's thread.
    static void endWithoutAsking();

private:
    struct Watch;
    std::unique_ptr<Watch> watch_;
};

}  // namespace kvui
