#pragma once

#include <memory>

#include "copy_engine/Capacity.h"
#include "copy_engine/CommitGroup.h"
#include "copy_engine/EngineContext.h"
#include "copy_engine/FileTransfer.h"
#include "copy_engine/RandomDraw.h"
#include "copy_engine/ShuffleCopyRun.h"
#include "scripting/ObjectFactory.h"

namespace velbrook {

// The copy engine's procedures wired together over one file-system object,
// which the engine owns: the window's oFso lives and goes with it.
struct Engine {
    // Creates the file-system object by its identifier and the engine over it;
    // empty when the object cannot be created.
    static std::unique_ptr<Engine> Create(RunView& view, StopFlag& stop, WindowsApi& api, ObjectFactory& factory,
                                          RandomDraw& random);

    Engine(RunView& view, StopFlag& stop, WindowsApi& api, std::unique_ptr<FileSystemObject> ownFileSystem,
           RandomDraw& random);
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    std::unique_ptr<FileSystemObject> fileSystem;
    EngineContext context;
    CommitGroup group;
    Capacity capacity;
    FileTransfer transfer;
    ShuffleCopyRun run;
};

}  // namespace velbrook
