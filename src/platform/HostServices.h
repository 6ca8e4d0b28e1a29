#pragma once

#include "platform/Converter.h"
#include "platform/CopyHistory.h"
#include "platform/DesktopServices.h"
#include "platform/PathMap.h"
#include "platform/PowerActions.h"
#include "platform/SongFacts.h"
#include "platform/TagReader.h"
#include "platform/WindowsApi.h"
#include "scripting/ObjectFactory.h"

namespace velbrook {

// What the window and the command line ask of the host, in one bundle: the
// program's NativeHost gives all of it; a test gives what it needs.
struct HostServices {
    WindowsApi& api;
    ObjectFactory& factory;
    PowerActions& power;
    DesktopServices& desktop;
    // What was copied to each card, for fresh songs; none, no memory.
    CopyHistory* history = nullptr;
    // The host's own paths as path texts; none, drive-letter texts only.
    const PathMap* paths = nullptr;
    // Songs to MP3s; none in a build without the converter.
    Converter* converter = nullptr;
    // Songs' tags; none in a build without TagLib.
    TagReader* tags = nullptr;
    // The library's tags for rules and ratings; none in a build without TagLib.
    SongCatalog* catalog = nullptr;
};

}  // namespace velbrook
