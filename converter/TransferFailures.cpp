#include "converter/TransferFailures.h"

#include <Interface_Check.hxx>
#include <Interface_CheckIterator.hxx>
#include <Interface_InterfaceModel.hxx>
#include <Transfer_TransientProcess.hxx>
#include <XSControl_WorkSession.hxx>

#include <iostream>

TransferFailures::TransferFailures(const Handle(XSControl_WorkSession)& session) {
    // The entities whose reading failed; the model keeps their reports
    // (a full check of the model would cost a good part of the read).
    const Handle(Interface_InterfaceModel) model = session->Model();
    for (int number = 1; number <= model->NbEntities(); ++number)
        if (model->IsErrorEntity(number)) unread.push_back(model->Value(number));
}

TransferFailures::~TransferFailures() = default;

void TransferFailures::noteEntities(const Handle(Transfer_TransientProcess)& process) {
    const Interface_CheckIterator checks = process->CheckList(true);
    for (checks.Start(); checks.More(); checks.Next()) {
        const Handle(Interface_Check)& check = checks.Value();
        if (check.IsNull() || !check->HasFailed() || check->Entity().IsNull()) continue;
        failedEntities.insert(check->Entity().get());
    }
    for (const Handle(Standard_Transient)& entity : unread)
        if (process->IsBound(entity)) failedEntities.insert(entity.get());
}

void TransferFailures::report(const std::string& path, int rootCount) const {
    if (failedRoots == 0 && failedEntities.empty()) return;
    std::cerr << "Warning: '" << path << "' converted only in part: " << failedRoots << " of " << rootCount
              << " roots gave no shape, " << failedEntities.size() << " entities could not be read or transferred"
              << std::endl;
}
