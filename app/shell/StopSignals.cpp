#include "app/shell/StopSignals.h"

#include <csignal>

#include <unistd.h>

namespace {

volatile std::sig_atomic_t requested = 0;
volatile std::sig_atomic_t orderlyStop = 0;

extern "C" void onStopSignal(int signalNumber) {
    if (orderlyStop != 0 && requested == 0) {
        requested = signalNumber;
        return;
    }
    // Only async-signal-safe calls here: the process ends without running
    // destructors, which may be in the middle of their work.
    _exit(StopSignals::exitCodeFor(signalNumber));
}

}  // namespace

void StopSignals::install() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a blocking wait (the dialog's event loop) returns and the
    // handler has already ended the process or recorded the request.
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void StopSignals::setOrderlyStop(bool orderly) {
    orderlyStop = orderly ? 1 : 0;
}

int StopSignals::requestedSignal() {
    return requested;
}

void StopSignals::reset() {
    requested = 0;
}
