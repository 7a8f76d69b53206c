/*
 * Keeps the latest log records for the screen: once installed, each record is printed as before
 * and appended, the oldest dropped beyond CAPACITY.
 */
#include "app/demo/RecentMessages.h"

#include "pelk/Log.h"

RecentMessages::~RecentMessages() {
    // The handler captures this object, so it is cleared before the object goes.
    uninstall();
}

void RecentMessages::install() {
    pelk::setLogHandler([this](const pelk::LogRecord& record) {
        pelk::printLogRecord(record);
        add(record);
    });
    installed = true;
}

void RecentMessages::uninstall() {
    if (installed) {
        pelk::setLogHandler(nullptr);
        installed = false;
    }
}

void RecentMessages::add(const pelk::LogRecord& record) {
    // Counts every record ever added, dropped ones included.
    ++total;
    records.push_back(record);
    if (records.size() > CAPACITY) {
        records.pop_front();
    }
}
