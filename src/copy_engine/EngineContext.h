#pragma once

#include "common/StopFlag.h"
#include "copy_engine/RunView.h"
#include "platform/WindowsApi.h"
#include "scripting/FileSystemObject.h"

namespace velbrook {

// The window's services that the engine's procedures work through.
struct EngineContext {
    RunView& view;
    StopFlag& stop;
    WindowsApi& api;
    FileSystemObject& fso;
};

}  // namespace velbrook
