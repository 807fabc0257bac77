// Registries of named unit factories. Players create their input (PMI), decoder
// (LMC), output (PMO) and user-interface units from them by name; the playlist
// manager keeps its playlist and metadata formats in the same kind of registry.
//
// A factory returns its new unit converted to the interface of the registry it is
// registered in (PipelineUnit* for PMI, LMC and PMO, UiUnit* for user-interface
// units, ...), as void*; CreateUnit<Interface> converts it back. A unit class with
// several bases therefore comes out of the registry with the right address. Use
// NewUnitAs to write such a factory.
#pragma once

#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

struct EngineContext;

typedef void* (*UnitFactory)(EngineContext* context);

class UnitRegistryItem {
public:
    UnitRegistryItem();
    // A copy takes its own reference on the module, so the original and the copy
    // each release one.
    UnitRegistryItem(const UnitRegistryItem& other);
    UnitRegistryItem& operator=(const UnitRegistryItem&) = delete;
    ~UnitRegistryItem();

    // A null text is ignored; an empty one empties the field.
    void SetName(const char* name);
    void SetPath(const char* path);
    void SetDescription(const char* description);
    // Set only when given.
    void SetFactory(UnitFactory factory);
    // The library the factory lives in; released with FreeLibrary with the item.
    void SetModule(void* module);

    const std::string& Name() const { return name_; }
    const std::string& Path() const { return path_; }
    const std::string& Description() const { return description_; }
    UnitFactory Factory() const { return factory_; }
    void* Module() const { return module_; }

private:
    std::string name_;
    std::string path_;
    std::string description_;
    UnitFactory factory_ = nullptr;
    void* module_ = nullptr;
};

// Owns its entries, kept in registration order.
class UnitRegistry {
public:
    UnitRegistry() = default;
    ~UnitRegistry() { DeleteAll(); }
    UnitRegistry(const UnitRegistry&) = delete;
    UnitRegistry& operator=(const UnitRegistry&) = delete;

    void Add(UnitRegistryItem* entry);
    // None for an index outside the list.
    UnitRegistryItem* ItemAt(int index) const;
    int Count() const { return static_cast<int>(items_.size()); }
    // The entry of that name (compared exactly), or none.
    UnitRegistryItem* Find(const char* name) const;
    // Deletes every entry, the last first, and empties the list.
    void DeleteAll();

private:
    std::vector<UnitRegistryItem*> items_;
};

// A registry entry built in: name, path and description are the name, no module.
// Returns 1.
int AddUnitEntry(UnitRegistry* registry, const char* name, UnitFactory factory);

// Runs an entry's factory; none when the entry has no factory or it failed.
template <class Interface>
Interface* CreateUnit(const UnitRegistryItem* entry, EngineContext* context)
{
    if (!entry || !entry->Factory())
        return nullptr;
    return static_cast<Interface*>(entry->Factory()(context));
}

// The body of a factory: a new Unit on the context, as its Interface.
template <class Interface, class Unit>
void* NewUnitAs(EngineContext* context)
{
    Interface* unit = new (std::nothrow) Unit(context);
    return unit;
}

// A player's lookup map: an extension (upper case) or a protocol to its own copy
// of the registry entry that claimed it.
class UnitEntryMap {
public:
    // A later claim of the same key replaces the earlier one.
    void Put(const std::string& key, const UnitRegistryItem& entry);
    const UnitRegistryItem* Find(const std::string& key) const;
    size_t Count() const { return entries_.size(); }
    std::vector<std::string> Keys() const;

    // Creates one unit of every entry, asks claims(unit) for the keys it serves
    // (a container of texts), maps each to a copy of the entry and deletes the
    // unit. An entry whose unit cannot be created claims nothing.
    template <class Interface, class Claims>
    void Fill(const UnitRegistry& registry, EngineContext* context, Claims claims)
    {
        for (int i = 0; i < registry.Count(); ++i) {
            const UnitRegistryItem* entry = registry.ItemAt(i);
            Interface* unit = CreateUnit<Interface>(entry, context);
            if (!unit)
                continue;
            for (const auto& key : claims(unit))
                Put(key, *entry);
            delete unit;
        }
    }

private:
    std::map<std::string, std::unique_ptr<UnitRegistryItem>> entries_;
};
