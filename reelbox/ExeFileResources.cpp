#include "reelbox/ExeFileResources.h"

#include <QResource>

// The rcc bundle of the three freshly built programs is taken into the object file as it is: no C++ array of
// megabytes to compile, no compression, and the bytes stay mapped from the program file until read.
#ifndef VELMORA_EXEFILE_RCC
#error "VELMORA_EXEFILE_RCC must name the rcc bundle of the embedded programs"
#endif

extern "C" __attribute__((visibility("hidden"))) const unsigned char velmora_exefile_rcc[];

asm(".pushsection .rodata.velmora_exefile, \"a\"\n"
    ".balign 16\n"
    ".globl velmora_exefile_rcc\n"
    ".hidden velmora_exefile_rcc\n"
    ".type velmora_exefile_rcc, @object\n"
    "velmora_exefile_rcc:\n"
    ".incbin \"" VELMORA_EXEFILE_RCC "\"\n"
    ".size velmora_exefile_rcc, . - velmora_exefile_rcc\n"
    ".popsection\n");

bool RegisterExeFileResources() {
    static const bool registered = QResource::registerResource(velmora_exefile_rcc);
    return registered;
}

namespace {
const bool registeredAtStart = RegisterExeFileResources();
}
