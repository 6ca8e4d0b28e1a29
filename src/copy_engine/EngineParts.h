#pragma once

#include "copy_engine/Capacity.h"
#include "copy_engine/CommitGroup.h"
#include "copy_engine/EngineContext.h"
#include "copy_engine/FileTransfer.h"
#include "copy_engine/ShuffleCopyRun.h"

namespace velbrook {

// The engine's procedures as the window holds them, wired to one context.
struct EngineParts {
    EngineParts(RunView& view, CommonVariables& common, WindowsApi& api, std::unique_ptr<FileSystemObject>& oFso,
                RandomDraw& random)
        : context{view, common, api, oFso}, capacity(context, group), transfer(context, group),
          run(context, capacity, transfer, group, random) {}

    EngineContext context;
    CommitGroup group;
    Capacity capacity;
    FileTransfer transfer;
    ShuffleCopyRun run;
};

}  // namespace velbrook
