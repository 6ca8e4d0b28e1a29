#pragma once

#include <memory>

#include "common/CommonVariables.h"
#include "copy_engine/RunView.h"
#include "platform/WindowsApi.h"
#include "scripting/FileSystemObject.h"

namespace velbrook {

// The window's services that the engine's procedures work through.
struct EngineContext {
    RunView& view;
    CommonVariables& common;
    WindowsApi& api;
    // The window's file-system object; empty once it has been released.
    std::unique_ptr<FileSystemObject>& oFso;

    FileSystemObject& Fso() const {
        if (!oFso) throw ScriptingError("The file-system object has been released");
        return *oFso;
    }
};

}  // namespace velbrook
