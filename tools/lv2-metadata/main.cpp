// ferrovex-lv2-metadata BUNDLE: corrects the LV2 data that the framework writes into the
// Ferrovex bundle, so that lv2_validate finds nothing wrong and hosts label the choices
// rightly. Run by the build after each link of the bundle; running it twice changes
// nothing more.
//
// - A choice or a switch is a parameter, and lv2:portProperty belongs to ports: it has
//   none. Its range says what it holds (atom:Int for a choice, atom:Bool for a switch),
//   and its scale points carry their labels at the values it takes, 0 to n - 1, where the
//   framework puts them on a 0 to 1 scale.
// - The plug-in is a delay, lv2:DelayPlugin, the class hosts file it under, and a
//   doap:Project, which its maintainer and release belong to; an empty e-mail address
//   is left out rather than written as the bundle's own folder.
// - The UI lists as extension data and as features only what is one.
// - The one unnamed program is no preset.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
const std::string blockSeparator = "\n\n";

bool contains (const std::string& text, const std::string& part) { return text.find (part) != std::string::npos; }

void replaceAll (std::string& text, const std::string& from, const std::string& to)
{
    for (auto at = text.find (from); at != std::string::npos; at = text.find (from, at + to.size()))
        text.replace (at, from.size(), to);
}

// The Turtle statements of a file the framework wrote: one per block, blocks parted by
// an empty line.
std::vector<std::string> blocksOf (const std::string& text)
{
    std::vector<std::string> blocks;
    size_t start = 0;

    for (auto end = text.find (blockSeparator); end != std::string::npos; end = text.find (blockSeparator, start))
    {
        blocks.push_back (text.substr (start, end - start));
        start = end + blockSeparator.size();
    }

    blocks.push_back (text.substr (start));
    return blocks;
}

std::string joined (const std::vector<std::string>& blocks)
{
    std::string text;

    for (size_t i = 0; i < blocks.size(); ++i)
        text += (i == 0 ? "" : blockSeparator) + blocks[i];

    return text;
}

void correctChoiceOrSwitch (std::string& block)
{
    const auto isSwitch = contains (block, "lv2:toggled");
    replaceAll (block, "\tlv2:portProperty lv2:enumeration , lv2:toggled ;\n", "");
    replaceAll (block, "\tlv2:portProperty lv2:enumeration ;\n", "");
    replaceAll (block, "rdfs:range atom:Float", isSwitch ? "rdfs:range atom:Bool" : "rdfs:range atom:Int");

    const std::string valueKey = "rdf:value ";
    int index = 0;

    for (auto at = block.find (valueKey); at != std::string::npos; at = block.find (valueKey, at + 1))
    {
        const auto valueStart = at + valueKey.size();
        const auto valueEnd = block.find (' ', valueStart);
        block.replace (valueStart, valueEnd - valueStart, std::to_string (index++));
    }
}

std::string correctedPluginData (const std::string& text)
{
    auto blocks = blocksOf (text);

    for (auto& block : blocks)
    {
        if (contains (block, "\ta lv2:Parameter ;") && contains (block, "lv2:portProperty lv2:enumeration"))
            correctChoiceOrSwitch (block);

        if (contains (block, "\ta lv2:Plugin ;"))
        {
            replaceAll (block, "\ta lv2:Plugin ;", "\ta lv2:Plugin , lv2:DelayPlugin , doap:Project ;");
            replaceAll (block, "\t\tfoaf:mbox <> ;\n", "");
        }
    }

    return joined (blocks);
}

// Removes a line from the list that follows a heading, and only there.
void removeFromList (std::string& text, const std::string& heading, const std::string& line)
{
    const auto listStart = text.find (heading);

    if (listStart == std::string::npos)
        return;

    const auto listEnd = text.find (";\n", listStart);
    const auto at = text.find (line, listStart);

    if (at != std::string::npos && at < listEnd)
        text.erase (at, line.size());
}

std::string correctedUiData (const std::string& generated)
{
    auto text = generated;
    removeFromList (text, "\tlv2:extensionData\n", "\t\tui:noUserResize ,\n");
    removeFromList (text, "\tlv2:optionalFeature\n", "\t\topts:interface ,\n");
    return text;
}

std::string correctedManifest (const std::string& text)
{
    std::vector<std::string> kept;

    for (const auto& block : blocksOf (text))
        if (! (contains (block, "a pset:Preset ;") && contains (block, "rdfs:label \"\" ;")))
            kept.push_back (block);

    auto corrected = joined (kept);
    return corrected.back() == '\n' ? corrected : corrected + "\n";
}

bool correct (const std::string& path, std::string (*correction) (const std::string&))
{
    std::ifstream input (path, std::ios::binary);
    if (! input)
        return false;

    std::stringstream text;
    text << input.rdbuf();

    // Written whole beside the file and then moved over it.
    const auto temporary = path + ".corrected";
    {
        std::ofstream output (temporary, std::ios::binary | std::ios::trunc);
        output << correction (text.str());

        if (! output.flush())
            return false;
    }

    return std::rename (temporary.c_str(), path.c_str()) == 0;
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: ferrovex-lv2-metadata BUNDLE-FOLDER\n";
        return 2;
    }

    const std::string bundle = argv[1];

    if (correct (bundle + "/manifest.ttl", correctedManifest) && correct (bundle + "/dsp.ttl", correctedPluginData)
        && correct (bundle + "/ui.ttl", correctedUiData))
        return 0;

    std::cerr << "ferrovex-lv2-metadata: cannot correct the LV2 data in " << bundle << "\n";
    return 1;
}
