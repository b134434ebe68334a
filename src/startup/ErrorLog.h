#pragma once
// Diagnostics under "\Errors\": the log of unexpected errors (message, type and time of each
// exception the exception window catches) and the dump of tracked allocations.
#include <QString>
#include <QStringList>
#include <cstddef>

namespace ErrorLog {
// "\Errors\Exceptions.log": appended to, never deleted by the program; when it passes 1 MB it is
// moved to "Exceptions.old.log" first.
QString ExceptionLogPath();
// Appends one record; never raises. Returns why the record could not be written (a translated
// line for the user, who must not think it was kept), empty when it was.
QString WriteException(const QString &message, const QString &type);
// The readable type of an exception object (demangled).
QString TypeName(const std::type_info &type);
}

// Allocation tracking for debug builds: nothing records allocations unless a caller does.
struct TAllocInfo {
    const void *address;
    std::size_t size;
    QString file;
    int line;
};
void TrackAllocation(const void *address, std::size_t size, const QString &file, int line);
void UntrackAllocation(const void *address);
void ClearTrackedAllocations();
// Writes "\Errors\DumpUnfreed<n>.log" (smallest free n) with one line per tracked allocation and
// the total; also sends the lines to the debug output. Does nothing when nothing is tracked.
// Returns the file written, empty when none.
QString DumpUnfreed();
