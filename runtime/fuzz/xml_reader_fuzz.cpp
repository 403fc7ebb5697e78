// libFuzzer entry for the XML reader.
#include "engine/testing/FuzzCorpus.h"
#include "runtime/fuzz/XmlReaderHarness.h"

// Runs the harness on one libFuzzer input and hands its text, empty for no failure, to
// FuzzVerdict.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return vorn::testing::FuzzVerdict("xml reader",
                                      vorn::runtime::fuzz::RunXmlReaderHarness({data, size}));
}
