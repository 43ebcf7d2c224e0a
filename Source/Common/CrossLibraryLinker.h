#pragma once

#include <map>
#include <string>

// A process-wide registry of shared objects by name: every module that asks for a name gets the
// object of the module that asked first.
class CrossLibraryLinker
{
public:
    // A pointer that starts out null.
    struct AutoNullPtr
    {
        void *pointer = nullptr;
    };
    using LinkTable = std::map<std::string, AutoNullPtr>;

    CrossLibraryLinker();
    CrossLibraryLinker(const CrossLibraryLinker &other);

    // The object registered under `name`; registers `pointer` when the name has none yet.
    static void *get(const std::string &name, void *pointer);
    // Uses this module's own table.
    static void initialize();
    // Uses another module's table, so that both share their objects.
    static void link(LinkTable *table);
    static LinkTable *getLinkInfo();

private:
    static LinkTable mCrossLibraryLinkTable;
    static LinkTable *mCrossLibraryLinks;
};

// A handle to a shared object, resolved through the registry on first use.
template<typename T> class CrossLibraryLink
{
public:
    CrossLibraryLink(const char *name, T *defaultObject)
        : mName(name)
        , mDefault(defaultObject)
    { }

    T *get()
    {
        if (!mIsResolved) {
            mObject = static_cast<T *>(CrossLibraryLinker::get(mName, mDefault));
            mIsResolved = true;
        }
        return mObject;
    }
    T *operator->() { return get(); }
    T &operator*() { return *get(); }

private:
    std::string mName;
    T *mDefault = nullptr;
    T *mObject = nullptr;
    bool mIsResolved = false;
};
