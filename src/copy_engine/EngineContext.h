#pragma once

#include "common/CommonVariables.h"
#include "copy_engine/RunView.h"
#include "platform/PowerApi.h"
#include "platform/WindowsApi.h"
#include "scripting/FileSystemObject.h"

namespace velbrook {

// The window's services that the engine's procedures work through.
struct EngineContext {
    RunView& view;
    CommonVariables& common;
    WindowsApi& api;
    FileSystemObject& fso;
    PowerApi& power;
};

}  // namespace velbrook
