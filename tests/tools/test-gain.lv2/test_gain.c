/* A stereo gain as an LV2 plug-in of its own: another plug-in than Ferrovex for the
   tools' tests to host, small enough to build in a moment. */
#include <lv2/core/lv2.h>

#include <stdint.h>
#include <stdlib.h>

/* Port indices as the host connects them: the gain control first, then the two inputs and the two
   outputs. */
enum { portGain, portInLeft, portInRight, portOutLeft, portOutRight, numPorts };

typedef struct
{
    /* Host-owned buffers, one for each port. */
    float* ports[numPorts];
} TestGain;

static LV2_Handle instantiate (const LV2_Descriptor* descriptor, double rate, const char* bundle,
                               const LV2_Feature* const* features)
{
    (void) descriptor;
    (void) rate;
    (void) bundle;
    (void) features;
    /* calloc zeroes the struct, so every port pointer is null until the host connects it; a NULL
       return tells the host instantiation failed. */
    return calloc (1, sizeof (TestGain));
}

static void connectPort (LV2_Handle instance, uint32_t port, void* data)
{
    /* Indices outside the enum are ignored. */
    if (port < numPorts)
        ((TestGain*) instance)->ports[port] = (float*) data;
}

static void run (LV2_Handle instance, uint32_t numSamples)
{
    TestGain* gain = (TestGain*) instance;
    /* The gain is read once per run, so it stays fixed for the whole block. */
    const float amount = *gain->ports[portGain];

    for (uint32_t i = 0; i < numSamples; ++i)
    {
        gain->ports[portOutLeft][i] = amount * gain->ports[portInLeft][i];
        gain->ports[portOutRight][i] = amount * gain->ports[portInRight][i];
    }
}

static void cleanup (LV2_Handle instance) { free (instance); }

/* Fields in LV2 order: URI, instantiate, connect_port, activate, run, deactivate, cleanup,
   extension_data; the NULL entries are unused hooks. */
static const LV2_Descriptor descriptor = { "http://quillon.example/tests/gain", instantiate, connectPort, NULL, run,
                                           NULL, cleanup, NULL };

/* Only index 0 yields a plug-in; the NULL after it ends the host's enumeration. */
LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index) { return index == 0 ? &descriptor : NULL; }
