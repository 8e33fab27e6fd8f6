/*
 * Lists, in the order the report prints them, every plug-in the benchmark measures, with the
 * parameter values to set on it. The three Ferrovex entries come first and are built from the two
 * paths the caller passes. The peers follow, grouped by kind, each with a reference time measured
 * elsewhere. The report finds the Ferrovex rows by their exact names, and it uses the cheapest
 * measured peer of the plain kind and of the rich kind as the yardstick for the targets. Renaming
 * an entry or changing its kind therefore changes what the targets compare.
 */
#include "Contender.h"

// Each brace list fills the fields in declaration order: name, plugin, kind, settings,
// referenceNs. The settings are identifier and value strings handed over unchanged. A setting an
// instance refuses becomes that contender's error, and the table then shows the contender as not
// loaded.
std::vector<Contender> Contender::all (const juce::String& ferrovexVst3, const juce::String& ferrovexLv2)
{
    using Kind = Contender::Kind;

    // The worst case sets both delay times to 2000 and the drive and every listed modulation depth
    // to 100. The VST3 path serves both VST3 rows. Which host cost is subtracted depends only on
    // whether the path ends in .vst3.
    return {
        { "Ferrovex (default)", ferrovexVst3, Kind::ferrovex, {}, std::nullopt },
        { "Ferrovex (worst case)",
          ferrovexVst3,
          Kind::ferrovex,
          { { "delay1_time", "2000" }, { "delay2_time", "2000" }, { "mix_mode", "1" },
            { "distortion_type", "3" }, { "distortion_drive", "100" },
            { "delay1_time_mod_src", "1" }, { "delay1_time_mod_depth", "100" },
            { "delay1_feed_mod_src", "5" }, { "delay1_feed_mod_depth", "100" },
            { "delay2_time_mod_src", "7" }, { "delay2_time_mod_depth", "100" },
            { "delay2_feed_mod_src", "3" }, { "delay2_feed_mod_depth", "100" } },
          std::nullopt },
        { "Ferrovex (default, LV2)", ferrovexLv2, Kind::ferrovex, {}, std::nullopt },
        { "Ardour a-Delay", "urn:ardour:a-delay", Kind::plainPeer,
          { { "sync", "0" }, { "time", "250" }, { "feedback", "50" }, { "lpf", "6000" }, { "drywet", "50" } }, 20.2 },
        { "Calf Vintage Delay", "http://calf.sourceforge.net/plugins/VintageDelay", Kind::plainPeer,
          { { "timing", "1" }, { "ms", "1000" }, { "subdiv", "8" }, { "time_l", "2" }, { "time_r", "3" },
            { "feedback", "0.5" }, { "medium", "1" }, { "amount", "0.5" }, { "dry", "0.5" } }, 20.8 },
        { "ZamDelay", "urn:zamaudio:ZamDelay", Kind::plainPeer,
          { { "sync", "0" }, { "time", "250" }, { "feedb", "0.5" }, { "lpf", "6000" }, { "drywet", "0.5" } }, 21.2 },
        { "Guitarix Digital Delay ST", "http://guitarix.sourceforge.net/plugins/gx_digital_delay_st_#_digital_delay_st_", Kind::richPeer,
          { { "FEEDBACK", "50" }, { "LEVEL", "50" }, { "HOWPASS", "6000" } }, 47.9 },
        { "Invada Delay Munge", "http://invadarecords.com/plugins/lv2/delay/sum", Kind::richPeer,
          { { "delay1", "0.25" }, { "delay2", "0.375" }, { "fb1", "50" }, { "fb2", "50" }, { "munge", "50" } }, 75.3 },
        { "LSP Artistic Delay", "http://lsp-plug.in/plugins/lv2/art_delay_stereo", Kind::richPeer,
          { { "on0", "1" }, { "frac0", "0.125" }, { "fbe0", "1" }, { "fbg0", "0.5" }, { "hc0", "1" }, { "fhc0", "6000" },
            { "pl0", "-100" }, { "pr0", "-100" },
            { "on1", "1" }, { "frac1", "0.1875" }, { "fbe1", "1" }, { "fbg1", "0.5" }, { "hc1", "1" }, { "fhc1", "6000" },
            { "pl1", "100" }, { "pr1", "100" }, { "wet", "0.5" } }, 193.9 },
        { "Guitarix Tube Delay", "http://guitarix.sourceforge.net/plugins/gxtubedelay#tubedelay", Kind::richPeer,
          { { "delay", "250" }, { "feedback", "0.5" }, { "level", "0.5" } }, 303.2 },
        { "MDA Delay", "http://drobilla.net/plugins/mda/Delay", Kind::otherPeer,
          { { "feedback", "0.5" }, { "fb_tone", "0.3" }, { "fx_mix", "0.5" } }, 2.3 },
        { "MDA DubDelay", "http://drobilla.net/plugins/mda/DubDelay", Kind::otherPeer,
          { { "feedback", "0.5" }, { "fb_tone", "0.3" }, { "fx_mix", "0.5" } }, 4.8 },
        { "SWH L/C/R Delay", "http://plugin.org.uk/swh-plugins/lcrDelay", Kind::otherPeer,
          { { "ldel", "250" }, { "rdel", "375" }, { "cdel", "300" }, { "feedback", "50" }, { "high_d", "50" }, { "wet", "0.5" } }, 6.3 },
        { "ZynAddSubFX Echo", "http://zynaddsubfx.sourceforge.net/fx#Echo", Kind::otherPeer,
          { { "fb", "64" }, { "damp", "40" } }, 7.0 },
        { "Guitarix Echo Stereo", "http://guitarix.sourceforge.net/plugins/gx_echo_stereo#_echo_stereo", Kind::otherPeer,
          { { "timt_l", "250" }, { "timt_r", "375" }, { "level_l", "50" }, { "level_r", "50" } }, 7.9 },
    };
}
