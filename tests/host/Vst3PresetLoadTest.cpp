#include <gtest/gtest.h>

#include "PluginHost.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/base/smartpointer.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <public.sdk/source/common/memorystream.h>
#include <public.sdk/source/vst/vstpresetfile.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

// A host may hold a lock of its own while it loads a preset into the plug-in, and take
// the same lock again when the plug-in asks it to re-read its parameters (Ardour 7.3
// does both): the plug-in must ask only after setComponentState has returned, or the
// host freezes. The plug-in is driven here straight through the VST3 interfaces, as
// such a host drives it, so that the host's side is this test's own.
namespace
{
using namespace Steinberg;

// The host's side: restartComponent takes the lock the host holds while it loads a
// preset. A call made on the thread that already holds it would deadlock a real host;
// here it is counted instead. (VST3 interfaces have no virtual destructor: objects are
// released through release(), and this one is never deleted through its interface.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class LockingComponentHandler final : public Vst::IComponentHandler
{
public:
    tresult PLUGIN_API beginEdit (Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API performEdit (Vst::ParamID, Vst::ParamValue) override { return kResultOk; }
    tresult PLUGIN_API endEdit (Vst::ParamID) override { return kResultOk; }

    tresult PLUGIN_API restartComponent (int32 flags) override
    {
        if (lockHolder.load() == std::this_thread::get_id())
        {
            ++restartsUnderHostLock;
            return kResultOk;
        }

        const std::lock_guard<std::mutex> lock (hostLock);
        restartFlags |= flags;
        return kResultOk;
    }

    tresult PLUGIN_API queryInterface (const TUID interfaceId, void** object) override
    {
        if (FUnknownPrivate::iidEqual (interfaceId, Vst::IComponentHandler::iid) || FUnknownPrivate::iidEqual (interfaceId, FUnknown::iid))
        {
            *object = this;
            return kResultOk;
        }

        *object = nullptr;
        return kNoInterface;
    }

    // Owned by the test, which outlives the plug-in's objects.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    template <typename Load>
    void whileHoldingTheHostLock (Load&& load)
    {
        const std::lock_guard<std::mutex> lock (hostLock);
        lockHolder = std::this_thread::get_id();
        load();
        lockHolder = std::thread::id();
    }

    std::atomic<int> restartsUnderHostLock { 0 };
    std::atomic<int32> restartFlags { 0 };

private:
    std::mutex hostLock;
    std::atomic<std::thread::id> lockHolder {};
};
#pragma GCC diagnostic pop

// The built VST3 module, its processor and its controller, connected and initialised
// as a host sets them up.
class DirectlyHostedVst3
{
public:
    explicit DirectlyHostedVst3 (Vst::IComponentHandler& handler)
    {
        const auto modules = PluginHost::vst3Bundle().getChildFile ("Contents").findChildFiles (juce::File::findFiles, true, "*.so");

        if (modules.isEmpty() || ! module.open (modules.getFirst().getFullPathName()))
            return;

        using EntryFunction = bool (*) (void*);
        using GetFactoryFunction = IPluginFactory* (PLUGIN_API*) ();
        const auto entry = reinterpret_cast<EntryFunction> (module.getFunction ("ModuleEntry"));
        exit = reinterpret_cast<ExitFunction> (module.getFunction ("ModuleExit"));
        const auto getFactory = reinterpret_cast<GetFactoryFunction> (module.getFunction ("GetPluginFactory"));

        if (entry == nullptr || exit == nullptr || getFactory == nullptr || ! entry (module.getNativeHandle()))
            return;

        factory = owned (getFactory());
        PClassInfo processorClass;

        if (factory == nullptr || factory->getClassInfo (0, &processorClass) != kResultOk)
            return;

        processorClassId = FUID::fromTUID (processorClass.cid);
        TUID controllerClassId {};

        if (factory->createInstance (processorClass.cid, Vst::IComponent::iid, (void**) &component) != kResultOk
            || component->initialize (nullptr) != kResultOk
            || component->getControllerClassId (controllerClassId) != kResultOk
            || factory->createInstance (controllerClassId, Vst::IEditController::iid, (void**) &controller) != kResultOk
            || controller->initialize (nullptr) != kResultOk)
            return;

        const FUnknownPtr<Vst::IConnectionPoint> componentPoint (component), controllerPoint (controller);
        componentPoint->connect (controllerPoint);
        controllerPoint->connect (componentPoint);
        controller->setComponentHandler (&handler);
        ready = true;
    }

    ~DirectlyHostedVst3()
    {
        if (controller != nullptr)
        {
            controller->setComponentHandler (nullptr);
            const FUnknownPtr<Vst::IConnectionPoint> componentPoint (component), controllerPoint (controller);
            componentPoint->disconnect (controllerPoint);
            controllerPoint->disconnect (componentPoint);
            controller->terminate();
            controller->release();
        }

        if (component != nullptr)
        {
            component->terminate();
            component->release();
        }

        factory = nullptr;

        if (exit != nullptr)
            exit();
    }

    // What a host does with a preset file chosen from its preset menu.
    bool loadPresetFile (const juce::File& file)
    {
        juce::MemoryBlock bytes;

        if (! file.loadFileAsData (bytes))
            return false;

        MemoryStream stream (bytes.getData(), (TSize) bytes.getSize());
        return Vst::PresetFile::loadPreset (&stream, processorClassId, component, controller);
    }

    bool ready = false;

private:
    using ExitFunction = bool (*)();

    juce::DynamicLibrary module;
    ExitFunction exit = nullptr;
    IPtr<IPluginFactory> factory;
    FUID processorClassId;
    Vst::IComponent* component = nullptr;
    Vst::IEditController* controller = nullptr;
};

TEST (Vst3PresetLoad, AsksTheHostToReadItsParametersOnlyAfterTheHostHasLetGoOfItsLock)
{
    LockingComponentHandler handler;
    DirectlyHostedVst3 plugin (handler);
    ASSERT_TRUE (plugin.ready);

    const auto presets = juce::File (FERROVEX_HOST_PRESETS).getChildFile ("vst3");

    for (const auto* name : { "Slapback", "Dark Tape Echo" })
    {
        SCOPED_TRACE (name);
        handler.restartFlags = 0;
        handler.restartsUnderHostLock = 0;

        bool loaded = false;
        handler.whileHoldingTheHostLock ([&] { loaded = plugin.loadPresetFile (presets.getChildFile (name + juce::String (".vstpreset"))); });
        ASSERT_TRUE (loaded);
        EXPECT_EQ (handler.restartsUnderHostLock.load(), 0) << "the plug-in called the host back while the host held its lock";

        // The request still arrives, from the plug-in's own message thread.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (5);
        while ((handler.restartFlags.load() & Vst::kParamValuesChanged) == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for (std::chrono::milliseconds (5));

        EXPECT_NE (handler.restartFlags.load() & Vst::kParamValuesChanged, 0) << "the host was never asked to read the new values";
    }
}
} // namespace
