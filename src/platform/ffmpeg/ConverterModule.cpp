/*
 * Builds the FFmpeg converter behind an exported, unmangled name and hands its ownership over
 * through `made`.
 */
#include "platform/ffmpeg/ConverterModule.h"

#include "platform/ffmpeg/FfmpegConverter.h"

extern "C" __attribute__((visibility("default"))) void velbrook_make_converter(
    const velbrook::PathMap* paths, const char* cacheFolder, std::unique_ptr<velbrook::Converter>* made) {
    *made = std::make_unique<velbrook::FfmpegConverter>(*paths, cacheFolder);
}
