/*
 * Loads the built VST3 binary directly through its exported functions and checks what a host would
 * find there: symbols, factory details, class ids and the program list. The first test only opens
 * the library and looks up names. The others go through OpenedModule, which enters the module,
 * fetches the factory and undoes both on destruction. Interfaces obtained from the factory are
 * held in Owned pointers, which must be gone before the module exits, so each test declares its
 * OpenedModule first.
 */
#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <cstring>

namespace
{
    // Packs four characters into 32 bits, first character highest: "Vtrn" gives 0x5674726E. The
    // array reference of length 5 accepts exactly four characters plus the terminator, so a longer
    // or shorter literal does not compile. Going through unsigned char keeps a negative char from
    // sign-extending over the higher bytes.
    constexpr juce::uint32 fourCharacterCode (const char (&code)[5])
    {
        return ((juce::uint32) (unsigned char) code[0] << 24) | ((juce::uint32) (unsigned char) code[1] << 16) | ((juce::uint32) (unsigned char) code[2] << 8) | (juce::uint32) (unsigned char) code[3];
    }

    constexpr auto manufacturerCode = fourCharacterCode ("Vtrn");
    constexpr auto pluginCode = fourCharacterCode ("Qllr");

    const Steinberg::TUID componentId = INLINE_UID (0xABCDEF01, 0x9182FAEB, manufacturerCode, pluginCode);
    const Steinberg::TUID controllerId = INLINE_UID (0xABCDEF01, 0x1234ABCD, manufacturerCode, pluginCode);
    const Steinberg::TUID processorInterfaceId = INLINE_UID (0x0101ABAB, 0xABCDEF01, manufacturerCode, pluginCode);

    // The entry and exit functions a host calls around the factory on this platform.
#if JUCE_WINDOWS
    constexpr const char* entryPoints[] = { "GetPluginFactory", "InitDll", "ExitDll" };
#else
    // The order matters: OpenedModule calls index 1 to enter and index 2 to exit.
    constexpr const char* entryPoints[] = { "GetPluginFactory", "ModuleEntry", "ModuleExit" };
#endif

    // The bundle's shared library opened and entered as a host does, with its factory.
    class OpenedModule
    {
    public:
        // A constructor cannot return a failure, so any step that fails leaves factory null, and
        // tests must assert on that before using it.
        OpenedModule()
        {
            if (! library.open (HostedPlugin::moduleBinary().getFullPathName()))
                return;

#if JUCE_WINDOWS
            using Entry = bool (*)();
            if (auto* entry = reinterpret_cast<Entry> (library.getFunction (entryPoints[1])))
                entered = entry();
#else
            using Entry = bool PLUGIN_API (*) (void*);
            // Unlike the Windows entry function, this one takes the library's native handle.
            if (auto* entry = reinterpret_cast<Entry> (library.getFunction (entryPoints[1])))
                entered = entry (library.getNativeHandle());
#endif

            using GetFactory = Steinberg::IPluginFactory* PLUGIN_API (*)();
            // The factory is requested only once entry has succeeded.
            if (auto* getFactory = reinterpret_cast<GetFactory> (library.getFunction ("GetPluginFactory")); entered && getFactory != nullptr)
                factory = getFactory();
        }

        // Unwinds in reverse: the factory reference goes first, while the module is still entered,
        // then the exit function runs. The library member is destroyed after this body, so the
        // code being called is still loaded.
        ~OpenedModule()
        {
            if (factory != nullptr)
                factory->release();

            if (entered)
                if (auto* exit = reinterpret_cast<bool PLUGIN_API (*)()> (library.getFunction (entryPoints[2])))
                    exit();
        }

        juce::DynamicLibrary library;
        // True only if the entry function was found and returned true; the exit call depends on
        // it, so entry and exit stay paired.
        bool entered = false;
        Steinberg::IPluginFactory* factory = nullptr;
    };

    // Deleter that gives back one reference instead of calling delete, since the object's lifetime
    // is governed by its reference count.
    template <typename Interface>
    struct Released
    {
        void operator() (Interface* object) const { object->release(); }
    };

    template <typename Interface>
    using Owned = std::unique_ptr<Interface, Released<Interface>>;

    // The template argument and interfaceId must name the same interface, because the cast from
    // void* is unchecked. A successful query adds a reference, which the returned pointer owns; a
    // refused one yields null.
    template <typename Interface>
    Owned<Interface> queryFrom (Steinberg::FUnknown& object, const Steinberg::TUID interfaceId)
    {
        void* result = nullptr;
        return Owned<Interface> (object.queryInterface (interfaceId, &result) == Steinberg::kResultOk ? static_cast<Interface*> (result) : nullptr);
    }

    template <typename Interface>
    Owned<Interface> createFrom (Steinberg::IPluginFactory& factory, const Steinberg::TUID classId, const Steinberg::TUID interfaceId)
    {
        void* result = nullptr;
        return Owned<Interface> (factory.createInstance (classId, interfaceId, &result) == Steinberg::kResultOk ? static_cast<Interface*> (result) : nullptr);
    }

    // Array parameters decay to pointers, so the size is taken from the TUID type, 16 bytes, and
    // not from the arguments.
    bool sameClassId (const Steinberg::TUID actual, const Steinberg::TUID expected)
    {
        return std::memcmp (actual, expected, sizeof (Steinberg::TUID)) == 0;
    }

    juce::String hexOf (const Steinberg::TUID id)
    {
        // Group size 0 leaves out the spaces, giving 32 unbroken hex digits.
        return juce::String::toHexString (id, sizeof (Steinberg::TUID), 0);
    }
} // namespace

TEST (Vst3Module, ExportsTheEntryPointsAndHidesThePluginsOwnSymbols)
{
    juce::DynamicLibrary library;
    ASSERT_TRUE (library.open (HostedPlugin::moduleBinary().getFullPathName())) << HostedPlugin::moduleBinary().getFullPathName();

    for (const auto* name : entryPoints)
        EXPECT_NE (library.getFunction (name), nullptr) << name;

    // A host with its own JUCE must never bind to the plug-in's copy.
    EXPECT_EQ (library.getFunction ("createPluginFilter"), nullptr);
}

TEST (Vst3Factory, NamesTheVendorAndItsContact)
{
    OpenedModule module;
    ASSERT_NE (module.factory, nullptr);

    Steinberg::PFactoryInfo info;
    ASSERT_EQ (module.factory->getFactoryInfo (&info), Steinberg::kResultOk);
    EXPECT_STREQ (info.vendor, "VOLTRIN AUDIO");
    EXPECT_STREQ (info.url, JucePlugin_ManufacturerWebsite);
    EXPECT_STREQ (info.email, JucePlugin_ManufacturerEmail);
    EXPECT_NE (info.flags & Steinberg::PFactoryInfo::kUnicode, 0);
}

TEST (Vst3Factory, OffersTheComponentAndTheControllerUnderTheirClassIds)
{
    OpenedModule module;
    ASSERT_NE (module.factory, nullptr);

    const auto factory2 = queryFrom<Steinberg::IPluginFactory2> (*module.factory, Steinberg::IPluginFactory2_iid);
    ASSERT_NE (factory2, nullptr);

    struct ExpectedClass
    {
        const char* category;
        // A reference, because an array member could not be initialised from another array.
        const Steinberg::TUID& id;
    };

    const ExpectedClass expected[] = {
        { kVstAudioEffectClass, componentId },
        { kVstComponentControllerClass, controllerId },
    };

    // Fatal on mismatch, since the loop indexes expected by the factory's own count. The
    // comparison is positional: component first, controller second.
    ASSERT_EQ (factory2->countClasses(), (Steinberg::int32) std::size (expected));

    for (Steinberg::int32 i = 0; i < factory2->countClasses(); ++i)
    {
        Steinberg::PClassInfo2 info;
        ASSERT_EQ (factory2->getClassInfo2 (i, &info), Steinberg::kResultOk);
        SCOPED_TRACE (info.category);

        EXPECT_STREQ (info.category, expected[i].category);
        EXPECT_TRUE (sameClassId (info.cid, expected[i].id)) << hexOf (info.cid) << " instead of " << hexOf (expected[i].id);
        EXPECT_STREQ (info.name, "QUELLOR");
        EXPECT_STREQ (info.vendor, "VOLTRIN AUDIO");
        EXPECT_STREQ (info.version, "1.0.0");
        EXPECT_STREQ (info.subCategories, "Fx|Dynamics");
        EXPECT_EQ (info.cardinality, Steinberg::PClassInfo::kManyInstances);
        // Compares only the first six characters, so any 3.x SDK passes.
        EXPECT_EQ (juce::String (info.sdkVersion).substring (0, 6), "VST 3.");
    }
}

// Component and controller made from the factory and connected, as a host does before it asks
// the controller anything; a validator reads the program list this way.
TEST (Vst3Factory, ConnectedControllerListsOneProgramNamedDefault)
{
    OpenedModule module;
    ASSERT_NE (module.factory, nullptr);

    auto component = createFrom<Steinberg::Vst::IComponent> (*module.factory, componentId, Steinberg::Vst::IComponent_iid);
    auto controller = createFrom<Steinberg::Vst::IEditController> (*module.factory, controllerId, Steinberg::Vst::IEditController_iid);
    ASSERT_NE (component, nullptr);
    ASSERT_NE (controller, nullptr);

    // Queried as plain FUnknown because only the id's presence matters; the temporary gives its
    // reference back at the end of the statement.
    EXPECT_NE (queryFrom<Steinberg::FUnknown> (*component, processorInterfaceId), nullptr);

    ASSERT_EQ (component->initialize (nullptr), Steinberg::kResultOk);
    ASSERT_EQ (controller->initialize (nullptr), Steinberg::kResultOk);

    auto componentPoint = queryFrom<Steinberg::Vst::IConnectionPoint> (*component, Steinberg::Vst::IConnectionPoint_iid);
    auto controllerPoint = queryFrom<Steinberg::Vst::IConnectionPoint> (*controller, Steinberg::Vst::IConnectionPoint_iid);
    ASSERT_NE (componentPoint, nullptr);
    ASSERT_NE (controllerPoint, nullptr);
    // Each side is told about the other, so two calls are needed.
    componentPoint->connect (controllerPoint.get());
    controllerPoint->connect (componentPoint.get());

    // A missing interface is recorded as a non-fatal failure, so the disconnect and terminate
    // calls below still run.
    if (auto units = queryFrom<Steinberg::Vst::IUnitInfo> (*controller, Steinberg::Vst::IUnitInfo_iid))
    {
        ASSERT_EQ (units->getProgramListCount(), 1);

        Steinberg::Vst::ProgramListInfo list {};
        ASSERT_EQ (units->getProgramListInfo (0, list), Steinberg::kResultOk);
        EXPECT_EQ (list.programCount, 1);

        Steinberg::Vst::String128 name {};
        // The list is addressed by the id just reported, the program by its index within that
        // list.
        ASSERT_EQ (units->getProgramName (list.id, 0, name), Steinberg::kResultOk);
        EXPECT_EQ (juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (name))), "Default");
    }
    else
    {
        ADD_FAILURE() << "the controller offers no unit information";
    }

    // Teardown mirrors the setup: disconnect both ways, then terminate controller and component.
    // The Owned pointers release their references afterwards, and module, declared first, is
    // destroyed last.
    controllerPoint->disconnect (componentPoint.get());
    componentPoint->disconnect (controllerPoint.get());
    controller->terminate();
    component->terminate();
}
