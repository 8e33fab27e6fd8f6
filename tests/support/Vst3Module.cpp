/*
 * Reads what a built VST3 module declares, and what program lists a hosted instance offers,
 * through the raw VST3 interfaces. The constructor loads the shared library found inside the
 * bundle and calls its entry function. It then has readFactory fill factory and classes from the
 * plug-in factory, and calls the exit function afterwards. The library is closed when the
 * constructor's local DynamicLibrary goes out of scope. programListsOf works on its own, on an
 * instance the framework already hosts: it reaches the component through the extensions visitor
 * and asks its unit-info interface for names.
 */
#include "Vst3Module.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/base/smartpointer.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

namespace
{
using namespace Steinberg;

// All 16 bytes of the class id become uppercase hex digits with no separators between bytes, so
// two ids compare as plain strings.
juce::String hexOf (const TUID classId)
{
    return juce::String::toHexString (classId, (int) sizeof (TUID), 0).toUpperCase();
}

// Vst::TChar holds UTF-16 code units, so the pointer is only reinterpreted, not converted, before
// the framework decodes it.
juce::String fromUtf16 (const Vst::TChar* text)
{
    return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
}

} // namespace

Vst3Module::Vst3Module (const juce::File& bundle)
{
    // Local on purpose: its destructor closes the library when the constructor returns, after
    // ModuleExit has run.
    juce::DynamicLibrary module;

    // With no module file in the bundle the path is empty, opening fails, and factory and classes
    // stay empty.
    if (! module.open (moduleFileIn (bundle).getFullPathName()))
        return;

    using EntryFunction = bool (*) (void*);
    using ExitFunction = bool (*)();
    auto entry = reinterpret_cast<EntryFunction> (module.getFunction ("ModuleEntry"));
    auto exit = reinterpret_cast<ExitFunction> (module.getFunction ("ModuleExit"));

    // Both exports must be present, and the entry must succeed, before the factory is touched;
    // ModuleExit is called only to balance a successful ModuleEntry.
    if (entry != nullptr && exit != nullptr && entry (module.getNativeHandle()))
    {
        readFactory (module);
        // readFactory has already dropped its factory reference by now, so nothing from the module
        // is still in use when it is told to shut down.
        exit();
    }
}

juce::File Vst3Module::moduleFileIn (const juce::File& bundle)
{
    // The search is recursive below Contents, so the architecture folder's name does not matter;
    // the first .so found is used.
    const auto modules = bundle.getChildFile ("Contents").findChildFiles (juce::File::findFiles, true, "*.so");
    return modules.isEmpty() ? juce::File() : modules.getFirst();
}

void Vst3Module::readFactory (juce::DynamicLibrary& module)
{
    using GetFactoryFunction = IPluginFactory* (PLUGIN_API*) ();
    auto getFactory = reinterpret_cast<GetFactoryFunction> (module.getFunction ("GetPluginFactory"));

    if (getFactory == nullptr)
        return;

    // owned adopts the reference GetPluginFactory returns without adding one, so it is released
    // when readFactory returns.
    const auto pluginFactory = owned (getFactory());

    if (pluginFactory == nullptr)
        return;

    PFactoryInfo info;
    pluginFactory->getFactoryInfo (&info);
    factory = { info.vendor, info.url, info.email, (int) info.flags };

    // Null when the factory lacks the extended interface; each class then keeps empty
    // subcategories, vendor and versions and zero flags.
    const FUnknownPtr<IPluginFactory2> factory2 (pluginFactory);

    for (int32 index = 0; index < pluginFactory->countClasses(); ++index)
    {
        PClassInfo basic;
        pluginFactory->getClassInfo (index, &basic);

        ClassInfo entry;
        entry.classId = hexOf (basic.cid);
        entry.category = basic.category;
        entry.name = basic.name;
        entry.cardinality = (int) basic.cardinality;

        PClassInfo2 extended;

        // A factory that has the extended interface but fails the call for one class leaves that
        // class with only its basic fields.
        if (factory2 != nullptr && factory2->getClassInfo2 (index, &extended) == kResultOk)
        {
            entry.subCategories = extended.subCategories;
            entry.vendor = extended.vendor;
            entry.version = extended.version;
            entry.sdkVersion = extended.sdkVersion;
            entry.classFlags = extended.classFlags;
        }

        classes.push_back (entry);
    }
}

std::vector<juce::StringArray> Vst3Module::programListsOf (const juce::AudioPluginInstance& plugin)
{
    struct ComponentFinder : juce::ExtensionsVisitor
    {
        // Only the VST3 branch of the visitor is overridden, so for any other format component
        // stays null and the result is an empty vector.
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Vst::IComponent* component = nullptr;
    };

    ComponentFinder finder;
    plugin.getExtensions (finder);

    std::vector<juce::StringArray> lists;
    // Asks the component for IUnitInfo; a plug-in that does not implement it offers no program
    // lists.
    const FUnknownPtr<Vst::IUnitInfo> units (finder.component);

    if (units == nullptr)
        return lists;

    for (int32 listIndex = 0; listIndex < units->getProgramListCount(); ++listIndex)
    {
        Vst::ProgramListInfo list;
        units->getProgramListInfo (listIndex, list);

        juce::StringArray names;

        for (int32 program = 0; program < list.programCount; ++program)
        {
            // Zero-filled so that a name the plug-in does not write comes out as an empty string
            // rather than stack garbage.
            Vst::String128 name {};
            units->getProgramName (list.id, program, name);
            names.add (fromUtf16 (name));
        }

        lists.push_back (names);
    }

    return lists;
}
