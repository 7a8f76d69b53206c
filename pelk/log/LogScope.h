#pragma once

#include "pelk/log/LogLocator.h"
#include "pelk/log/LogRecord.h"

namespace pelk {

// While alive, every record reported on this thread without a location of its
// own takes it from `locator`: the code that reads or builds one element of a
// blueprint puts it in scope, and whatever it calls (a blueprint's addSolid,
// an engine's shape checks) reports where the problem is without knowing any
// file. Scopes nest; the innermost one counts.
class LogScope {
public:
    explicit LogScope(const LogLocator& locator);
    ~LogScope();

    LogScope(const LogScope&) = delete;
    LogScope& operator=(const LogScope&) = delete;

    // Applies the innermost scope to a record that has no location yet.
    static void locate(LogRecord& record);

private:
    const LogLocator& locator_;
    const LogScope* outer_;
};

}  // namespace pelk
