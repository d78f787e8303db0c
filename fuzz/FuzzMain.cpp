// libFuzzer's entry points, the same for every target: each target gives FuzzOneInput.
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    folion::fuzz::OpenCodePages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return folion::fuzz::RunInput([=] { folion::fuzz::FuzzOneInput(data, size); });
}
