#pragma once

#include "pelk/log/LogRecord.h"

namespace pelk {

// Says where in a blueprint a message arises, for the records reported while
// a LogScope holds it. Looked up only when a message is reported, so keeping
// one in scope costs nothing while all goes well.
class LogLocator {
public:
    virtual ~LogLocator() = default;
    // Fills the file, line, column and element path of `record`.
    virtual void locate(LogRecord& record) const = 0;

protected:
    LogLocator() = default;
    LogLocator(const LogLocator&) = default;
    LogLocator& operator=(const LogLocator&) = default;
};

}  // namespace pelk
