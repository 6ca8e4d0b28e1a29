#pragma once

#include <memory>

#include "platform/Converter.h"
#include "platform/PathMap.h"

// The one entry of the converter module, which the program loads only when a
// run converts songs or reads their tags: FFmpeg's libraries come with it.
// `cacheFolder` is a host path in UTF-8; the converter is made into `made`.
#define VELBROOK_CONVERTER_ENTRY "velbrook_make_converter"
extern "C" void velbrook_make_converter(const velbrook::PathMap* paths, const char* cacheFolder,
                                        std::unique_ptr<velbrook::Converter>* made);

namespace velbrook {

using MakeConverter = decltype(&velbrook_make_converter);

}  // namespace velbrook
