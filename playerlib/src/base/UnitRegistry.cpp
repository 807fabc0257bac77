// Engine base: unit registries.
#include "UnitRegistry.h"

#include <cstring>
#include <windows.h>

// Holds named unit factories in two containers with different ownership. UnitRegistry keeps the
// pointers it is given in order and deletes them itself, while UnitEntryMap stores its own copy of
// an entry under each key, so its entries stay valid after the registry is gone. An entry may also
// hold a reference on the library its factory lives in; copying takes a further reference and
// destruction releases one.
UnitRegistryItem::UnitRegistryItem() = default;

UnitRegistryItem::UnitRegistryItem(const UnitRegistryItem& other)
    : name_(other.name_), path_(other.path_), description_(other.description_), factory_(other.factory_)
{
    if (other.module_) {
        char file[MAX_PATH];
        // Loading the module again by its file name raises its reference count. A length equal to
        // the buffer size means the path was cut, so it is not loaded.
        DWORD length = GetModuleFileNameA(static_cast<HMODULE>(other.module_), file, sizeof file);
        if (length > 0 && length < sizeof file)
            module_ = LoadLibraryA(file);
    }
}

UnitRegistryItem::~UnitRegistryItem()
{
    if (module_)
        FreeLibrary(static_cast<HMODULE>(module_));
}

void UnitRegistryItem::SetName(const char* name)
{
    if (name)
        name_ = name;
}

void UnitRegistryItem::SetPath(const char* path)
{
    if (path)
        path_ = path;
}

void UnitRegistryItem::SetDescription(const char* description)
{
    if (description)
        description_ = description;
}

void UnitRegistryItem::SetFactory(UnitFactory factory)
{
    if (factory)
        factory_ = factory;
}

// Takes over the caller's reference instead of adding one. A different module held before is
// released first; setting the same one again releases nothing, and null leaves the current one in
// place.
void UnitRegistryItem::SetModule(void* module)
{
    if (!module)
        return;
    if (module_ && module_ != module)
        FreeLibrary(static_cast<HMODULE>(module_));
    module_ = module;
}

// Ownership passes to the registry, so the entry must come from new and be added once only. Names
// are not checked for duplicates.
void UnitRegistry::Add(UnitRegistryItem* entry)
{
    if (entry)
        items_.push_back(entry);
}

UnitRegistryItem* UnitRegistry::ItemAt(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return items_[static_cast<size_t>(index)];
}

// Searches in registration order, so the first of several entries with the same name wins.
UnitRegistryItem* UnitRegistry::Find(const char* name) const
{
    if (!name)
        return nullptr;
    for (UnitRegistryItem* item : items_)
        if (item->Name() == name)
            return item;
    return nullptr;
}

void UnitRegistry::DeleteAll()
{
    while (!items_.empty()) {
        delete items_.back();
        items_.pop_back();
    }
}

int AddUnitEntry(UnitRegistry* registry, const char* name, UnitFactory factory)
{
    if (!registry || !name)
        return 0;
    UnitRegistryItem* entry = new (std::nothrow) UnitRegistryItem();
    if (!entry)
        return 0;
    entry->SetName(name);
    entry->SetPath(name);
    entry->SetDescription(name);
    entry->SetFactory(factory);
    registry->Add(entry);
    return 1;
}

void UnitEntryMap::Put(const std::string& key, const UnitRegistryItem& entry)
{
    // The copy is made before reset deletes the old entry, so a library that both refer to is not
    // unloaded in between.
    entries_[key].reset(new UnitRegistryItem(entry));
}

const UnitRegistryItem* UnitEntryMap::Find(const std::string& key) const
{
    auto found = entries_.find(key);
    return found == entries_.end() ? nullptr : found->second.get();
}

// The keys come out in the sorted order of the map, not in the order they were put in.
std::vector<std::string> UnitEntryMap::Keys() const
{
    std::vector<std::string> keys;
    for (const auto& pair : entries_)
        keys.push_back(pair.first);
    return keys;
}
