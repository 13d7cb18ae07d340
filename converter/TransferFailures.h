#pragma once
// What the conversion of one file lost: roots that gave no shape, and
// entities that the transfer needed but could not use, because the reader
// could not read them (a bad record, a reference to nothing) or because
// their transfer failed. The reader drops them silently; they are told in
// one warning line when the file converted only in part. Entities that the
// reader could not read but that no transferred root uses (annotations of a
// newer schema, say) do not count.

#include <Standard_Handle.hxx>

#include <string>
#include <unordered_set>
#include <vector>

class Standard_Transient;
class Transfer_TransientProcess;
class XSControl_WorkSession;

class TransferFailures {
public:
    // Takes the entities that the reader could not read, once the file is read.
    explicit TransferFailures(const Handle(XSControl_WorkSession)& session);
    ~TransferFailures();
    TransferFailures(const TransferFailures&) = delete;
    TransferFailures& operator=(const TransferFailures&) = delete;

    // Notes, after the transfer of a root, the entities that it failed on
    // and the unread entities it reached; each entity counts once.
    void noteEntities(const Handle(Transfer_TransientProcess)& process);
    void noteRootWithoutShape() { ++failedRoots; }
    // The warning line, on standard error, when anything was lost.
    void report(const std::string& path, int rootCount) const;

private:
    std::vector<Handle(Standard_Transient)> unread;
    int failedRoots = 0;
    std::unordered_set<const Standard_Transient*> failedEntities;
};
