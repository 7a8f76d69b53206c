#pragma once

// Ctrl+C (SIGINT) and SIGTERM end the program at any moment, with the
// conventional exit status 128 + signal number (130 and 143).
//
// Before the render loop runs (engine start-up, the configuration dialog,
// which runs a loop of its own) a stop signal ends the process at once. Once
// the loop runs, the signal only asks for an orderly stop: the frame
// listeners end the loop at the next frame and the application shuts down
// as on Escape. A second signal while that stop is pending ends the process
// at once.
class StopSignals {
public:
    // Installs the handlers; harmless when called again.
    static void install();
    // From now on a signal asks for an orderly stop (true) or ends the
    // process at once (false).
    static void setOrderlyStop(bool orderly);
    // The signal that asked for a stop, or 0.
    static int requestedSignal();
    static bool isStopRequested() { return requestedSignal() != 0; }
    // The exit status for a stop by that signal.
    static int exitCodeFor(int signalNumber) { return 128 + signalNumber; }
    // Forgets a request (tests that run one application after another).
    static void reset();
};
