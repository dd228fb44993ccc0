/*
 * Looks for the raster module as a shared library in two places relative to the running program,
 * loads it and checks that it fits before handing it out. The first candidate that passes wins;
 * the reasons for those that fail are gathered into one Failure. The result is kept, so later
 * calls skip the search.
 */
#include "cli/raster_module.h"

#include "cli/failure.h"
#include "texts/sim_texts.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#ifndef VELKORA_MODULE_DIR_FROM_BINDIR
#define VELKORA_MODULE_DIR_FROM_BINDIR "../lib/velkora"
#endif

namespace velkora::sim {

namespace {

std::string programFolder()
{
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return ".";
    // readlink adds no terminating zero, so the length it returns bounds the string.
    const std::string program(path, static_cast<std::size_t>(length));
    return program.substr(0, program.rfind('/'));
}

const RasterModule& load()
{
    const std::string folder = programFolder();
    // For a program in /usr/bin with the default folder, these are /usr/bin itself and
    // /usr/bin/../lib/velkora.
    const std::vector<std::string> candidates = {
        folder + "/" + rasterModuleFileName,
        folder + "/" + VELKORA_MODULE_DIR_FROM_BINDIR + "/" + rasterModuleFileName,
    };
    std::string reasons;
    for (const std::string& candidate : candidates) {
        // RTLD_NOW makes unresolved functions fail here, where the next candidate can still be
        // tried, and not in the middle of a drawing.
        void* handle = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            reasons += reasons.empty() ? "" : "; ";
            reasons += ::dlerror();
            continue;
        }
        using Entry = const RasterModule* (*)();
        const auto entry = reinterpret_cast<Entry>(::dlsym(handle, rasterModuleSymbol));
        const RasterModule* module = entry ? entry() : nullptr;
        // The version is compared before createPicture is looked at, since another version may lay
        // out the struct differently.
        if (module && module->version == RasterModule::currentVersion && module->createPicture)
            return *module; // kept loaded for the rest of the run
        reasons += reasons.empty() ? "" : "; ";
        reasons += say(SimText::simNotRasterModule, {{"file", candidate}});
        ::dlclose(handle);
    }
    throw Failure{say(SimText::simNoRasterModule, {{"reasons", reasons}}), exitFailure};
}

} // namespace

const RasterModule& rasterModule()
{
    // If load throws, the static stays uninitialised and the next call searches again.
    static const RasterModule& module = load();
    return module;
}

} // namespace velkora::sim
