/*
 * Builds the engine over a single file-system object, or returns nothing if that object cannot be
 * created.
 */
#include "copy_engine/Engine.h"

namespace velbrook {

std::unique_ptr<Engine> Engine::Create(RunView& view, StopFlag& stop, WindowsApi& api, ObjectFactory& factory,
                                       RandomDraw& random) {
    auto fileSystem = factory.CreateFileSystemObject(kFileSystemProgId);
    if (!fileSystem) return nullptr;
    return std::make_unique<Engine>(view, stop, api, std::move(fileSystem), random);
}

Engine::Engine(RunView& view, StopFlag& stop, WindowsApi& api, std::unique_ptr<FileSystemObject> ownFileSystem,
               RandomDraw& random)
    : fileSystem(std::move(ownFileSystem)),
      context{view, stop, api, *fileSystem},
      capacity(context, group),
      transfer(context, group),
      run(context, capacity, transfer, group, random) {}

}  // namespace velbrook
