// Feeds each input to setStateInformation, as a host restoring a damaged or hostile
// project would, and checks what the plug-in did with it.
#include "support/InputVerdict.h"
#include "support/ProcessorUnderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static ProcessorUnderFuzz fuzzed;

    const auto before = fuzzed.values();
    fuzzed.processor().setStateInformation (data, (int) size);

    const auto verdict = InputVerdict::forStateBlock (data, size);
    const auto changed = fuzzed.values() != before;

    if (verdict.kind == InputVerdict::mustRefuse)
        fuzzed.requireValues (before, "a refused state leaves every parameter as it was");
    else if (verdict.kind == InputVerdict::mayApply && changed)
        fuzzed.requireValues (fuzzed.valuesAfterApplying (*verdict.document, before),
                              "an applied state sets what it holds and nothing else");

    fuzzed.requireLegalValues();
    fuzzed.requireSaveLoadsBack();
    return 0;
}
